#pragma once
// The budget parameters screen: the year's ORC_TCE_SE.XML in a one-row grid,
// created from PARAMORC on first opening, edited and saved back.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "screens/register.h"

namespace tcese::screens {

class TFrmOrcamento : public GridRegister {
    Q_OBJECT
public:
    TFrmOrcamento(DataModule& dm, std::filesystem::path iniFile, ui::MessageSink& sink, QWidget* parent = nullptr);

    void FormShow() override;
    const std::filesystem::path& paramFile() const { return path_; }

protected:
    bool reload() override;
    bool save() override;
    void saved() override;
    void startEdit() override;

private:
    // True when the file still holds what the screen loaded; otherwise asks whether to
    // reload it, and on yes reloads it and puts the typed changes back on top.
    bool fileUnchanged();

    std::filesystem::path ini_;
    std::filesystem::path path_;
    // The file's bytes when the table was loaded (nullopt: it could not be read), and
    // the rows as loaded, to tell what the user typed from what the file held.
    std::optional<std::string> loadedBytes_;
    std::vector<RecordSet::Row> loadedRows_;
};

}  // namespace tcese::screens
