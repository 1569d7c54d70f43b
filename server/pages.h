#pragma once
// The pages the browser gets: server-rendered HTML in Brazilian Portuguese with the
// desktop's words; the script (an asset) fills them from the JSON routes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/record.h"

namespace tcese::server {

std::string htmlEscape(std::string_view text);

// `message`: shown above the form (a failed sign-in), empty for none.
std::string signInPage(const std::string& message);

struct PageEntity {
    int code = 0;
    std::string label;  // "01 - PREFEITURA MUNICIPAL"
};

// Who is signed in, for the navigation bar and the changes the script makes.
struct PageUser {
    std::string name;
    std::string csrf;
};

// "/": month, entity, "Gerar", "Validar"; with `run`, "/runs/ID": that run followed.
std::string generationPage(const std::string& user, const std::vector<PageEntity>& entities, const std::string& csrf,
                           std::int64_t run = 0);
// "/runs/ID/log" and "/runs/ID/check": `title` names the run ("01 - PREFEITURA, mês 03").
std::string logPage(const PageUser& user, std::int64_t run, const std::string& title);
std::string checkPage(const PageUser& user, std::int64_t run, const std::string& title);
// "/documents": the entity's supporting documents.
std::string documentsPage(const PageUser& user, const std::vector<PageEntity>& entities);

// One entity's deliveries, newest first, for "/deliveries".
struct EntityDeliveries {
    PageEntity entity;
    std::string database;
    std::vector<Delivery> deliveries;
};
std::string deliveriesPage(const PageUser& user, const std::vector<EntityDeliveries>& all);

// A refusal ("Geração não encontrada.") with the navigation, to go elsewhere.
std::string messagePage(const PageUser& user, const std::string& message);

// "31/03/2026 11:05:09" in the server's local time, for the record's UTC "2026-03-31T14:05:09Z";
// the text itself when it is not one.
std::string localTime(const std::string& utc);

}  // namespace tcese::server
