#pragma once
// Writing a whole file so that it is either complete on disk or not there.
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace tcese {

// "não foi possível gravar o arquivo X: <the system's reason>".
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes `bytes` as the whole of `file`. A regular file (or a new one) is written
// beside it under a name of its own, flushed to the disk and renamed into place:
// a failure keeps the old file and leaves no half one. A link to a file replaces
// the file it points to. What is not a regular file (a device, a pipe) is written
// directly. Every failure throws FileWriteError.
void writeWholeFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace tcese
