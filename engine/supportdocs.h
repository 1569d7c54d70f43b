#pragma once
// Supporting documents (".DOC" files) that the user puts in the chosen folder and
// that some records point to.
#include <string>
#include <string_view>
#include <unordered_set>

namespace tcese {

class Exporter;

// The folder where documents are looked for, listed at most once per export file: a
// file whose records name many missing documents does not read the folder for each.
class DocumentFolder {
public:
    // Whether `folder` holds a file named `document`, in any case.
    bool has(const std::string& folder, std::string_view document);
    // The next file lists the folder again.
    void forget();

private:
    std::string folder_;
    bool listed_ = false;
    std::unordered_set<std::string> names_;  // in upper case
};

// The name of a signed document: `baseName` + ".DOC" with every "/" removed
// (CONTR12/2008 gives CONTR122008.DOC).
std::string documentName(std::string_view baseName);

// The court expects each document as a file in the folder the user chose (not its
// period sub-folder); it is looked for without regard to case. When it is missing,
// an "INEXISTENTE" entry naming the full path goes to the log for `logFile` at `line`.
void documentFileCheck(Exporter& ex, std::string_view logFile, std::string_view document, long line);

}  // namespace tcese
