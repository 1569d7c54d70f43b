#pragma once
// The pages the browser gets: server-rendered HTML in Brazilian Portuguese with the
// desktop's words, and the style sheet and script they load (compiled in: the
// security policy allows nothing inline and nothing from elsewhere).
#include <string>
#include <string_view>
#include <vector>

namespace tcese::server {

std::string htmlEscape(std::string_view text);

// `message`: shown above the form (a failed sign-in), empty for none.
std::string signInPage(const std::string& message);

struct PageEntity {
    int code = 0;
    std::string label;  // "01 - PREFEITURA MUNICIPAL"
};
std::string generationPage(const std::string& user, const std::vector<PageEntity>& entities, const std::string& csrf);

extern const char* const kStyleSheet;
extern const char* const kScript;

}  // namespace tcese::server
