#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::bench {

// The floor of the whole program: a fill of a 305 x 305 32-bit image.
inline constexpr const char *ProgramFloor = "BM_Floor";

// Compares benchmark `name` with its own floor `floorName` (both function names as given to
// BENCHMARK), which it should cost at most `limit` times. Call it from a static initializer.
bool CompareWithFloor(const std::string &name, const std::string &floorName, double limit);

// A new folder of the benchmark's own under the temporary folder, removed with the object.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string &tag);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    const std::string &Path() const { return m_path; }

private:
    std::string m_path;
};

// The floor of reading a text format: its bytes cut into lines.
inline void SplitLines(std::span<const std::uint8_t> bytes, std::vector<std::string_view> &lines)
{
    lines.clear();
    const char *p = reinterpret_cast<const char *>(bytes.data());
    const char *end = p + bytes.size();
    while (p < end) {
        const auto *nl
            = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char *stop = nl ? nl : end;
        lines.emplace_back(p, static_cast<std::size_t>(stop - p));
        p = stop + 1;
    }
}

} // namespace vesk::bench
