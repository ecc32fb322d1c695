#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kv {

// The two folders the game reads and writes: the documents folder (saves, settings) and the
// resource folder (catalogues, texts, art). Names are plain relative names; a name that would
// leave its folder is refused.
class Files {
public:
    Files(std::filesystem::path documents, std::vector<std::filesystem::path> resources);

    const std::filesystem::path& documentsDir() const { return documents_; }
    void setDocumentsDir(std::filesystem::path p) { documents_ = std::move(p); }
    const std::vector<std::filesystem::path>& resourceDirs() const { return resources_; }
    void setResourceDirs(std::vector<std::filesystem::path> p) { resources_ = std::move(p); }

    // True for a relative name of plain segments ("save3.json", "stuff/units.json"):
    // no absolute path, no "..", no ".", no empty segment, no backslash, no NUL.
    static bool validName(const std::string& name);

    // How a read went: the text, no such file, or a file that is there but cannot be read as one
    // (no permission, an I/O error, a pipe, a device or a folder under the name).
    enum class ReadStatus { Ok, Missing, Refused };
    struct ReadResult {
        ReadStatus status = ReadStatus::Missing;
        std::string text;
        std::string reason; // why it was refused
    };

    // Documents folder.
    std::optional<std::string> readDoc(const std::string& name) const;
    ReadResult readDocChecked(const std::string& name) const;
    bool docExists(const std::string& name) const;
    // Atomic: writes a temporary file beside the target, flushes it, renames it over the target.
    // The file gets exactly `mode` (permission bits only, whatever the umask). On failure the
    // old file is left as it was and false is returned.
    bool writeDoc(const std::string& name, const std::string& data, unsigned mode = 0644) const;
    bool removeDoc(const std::string& name) const;
    bool copyDoc(const std::string& from, const std::string& to) const;
    // Full path of a document, empty when the name is refused.
    std::filesystem::path docPath(const std::string& name) const;

    // Resource folders (searched in order).
    std::optional<std::string> readRes(const std::string& name) const;
    bool resExists(const std::string& name) const;
    // Full path of the first resource folder holding the name, empty when none does.
    std::filesystem::path resPath(const std::string& name) const;

    // Whole-file helpers on real paths; readFile reads regular files only, and never waits on a
    // pipe or a device.
    static std::optional<std::string> readFile(const std::filesystem::path& p);
    static ReadResult readFileChecked(const std::filesystem::path& p);
    static bool writeFileAtomic(const std::filesystem::path& p, const std::string& data, unsigned mode = 0644);

private:
    std::filesystem::path documents_;
    std::vector<std::filesystem::path> resources_;
};

} // namespace kv
