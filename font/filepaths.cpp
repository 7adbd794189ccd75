/*
 * Finds a folder for temporary files, falling back to "." rather than reporting an error, and cuts
 * paths down to their last part.
 */
#include "filepaths.h"

#include <filesystem>
#include <system_error>

namespace vesk {

std::string FindTempPath()
{
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (!ec && !temp.empty())
        return temp.string();
    const std::filesystem::path current = std::filesystem::current_path(ec);
    if (!ec)
        return current.string();
    return ".";
}

std::string StripPath(std::string_view path)
{
    // Both separators count on every platform; a path that ends in one gives an empty string.
    const std::size_t sep = path.find_last_of("\\/");
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

} // namespace vesk
