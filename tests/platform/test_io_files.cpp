/*
 * Exercises a file store on a real folder tree: names are checked, documents are written to and
 * read from one folder, and resources are looked up through an ordered list of folders. Every
 * fixture test gets a fresh temporary tree that is deleted afterwards. Several tests put an
 * obstacle in the way of a write, such as a directory, a size limit or a link, and then inspect
 * the disk. The rule behind them is that a failed write leaves the old document whole.
 */
#include "platform/io/Files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using kv::Files;

namespace {

struct TempDir {
    fs::path path;
    TempDir()
    {
        std::string tmpl = (fs::temp_directory_path() / "kv-files-XXXXXX").string();
        // mkdtemp overwrites the Xs in the buffer it is given, so it needs the writable string and
        // not a literal.
        path = ::mkdtemp(tmpl.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        // Both cleanup calls take an error_code, so a failed deletion does not throw out of the
        // destructor.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
};

void put(const fs::path& p, const std::string& data)
{
    fs::create_directories(p.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test reads it.
    std::ofstream(p, std::ios::binary) << data;
}

unsigned modeOf(const fs::path& p)
{
    struct stat st {};
    ::stat(p.c_str(), &st);
    // The mask drops the file type but keeps setuid, setgid and sticky along with the permissions,
    // so an unwanted special bit shows up in a comparison.
    return st.st_mode & 07777;
}

class FilesTest : public ::testing::Test {
protected:
    // Must stay the first member: the paths below are initialised from root.path, and members are
    // built in order of declaration.
    TempDir root;
    fs::path docs = root.path / "docs";
    fs::path resA = root.path / "resA";
    fs::path resB = root.path / "resB";
    // None of these folders exists yet, so a first writeDoc has to create docs and any folders
    // below it.
    Files files{docs, {resA, resB}};
};

} // namespace

// The rule works on each part between slashes: empty, "." and ".." parts are refused wherever they
// stand, which covers "a//b", "a/" and a leading slash. Names that merely begin with dots, such as
// "..name", pass. A backslash is refused too.
TEST(FilesNames, PlainRelativeNamesOnly)
{
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {
        {"save3.json", true},       {"stuff/kavor_units.json", true}, {"a/b/c.txt", true},
        {".hidden", true},          {"..name", true},                 {"", false},
        {"/etc/passwd", false},     {"../save3.json", false},         {"a/../../b", false},
        {"a/..", false},            {"./a", false},                   {"a//b", false},
        {"a/", false},              {"a\\b", false},                  {"..", false},
        {".", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Files::validName(c.name), c.ok) << '"' << c.name << '"';
    // The length is given because a plain literal would end at the NUL and test the valid name
    // "a".
    EXPECT_FALSE(Files::validName(std::string("a\0b", 3)));
}

TEST_F(FilesTest, RefusedNamesTouchNothingOutside)
{
    // This file lies one level above docs, exactly where "../outside.txt" and
    // "x/../../outside.txt" would lead.
    put(root.path / "outside.txt", "keep");
    for (const char* bad : {"../outside.txt", "x/../../outside.txt", "/tmp/kv-should-not-exist"}) {
        EXPECT_FALSE(files.writeDoc(bad, "overwritten")) << bad;
        EXPECT_FALSE(files.readDoc(bad)) << bad;
        EXPECT_FALSE(files.docExists(bad)) << bad;
        EXPECT_FALSE(files.removeDoc(bad)) << bad;
        EXPECT_TRUE(files.docPath(bad).empty()) << bad;
        EXPECT_TRUE(files.resPath(bad).empty()) << bad;
    }
    EXPECT_EQ(Files::readFile(root.path / "outside.txt"), "keep");
    EXPECT_FALSE(fs::exists("/tmp/kv-should-not-exist"));
}

TEST_F(FilesTest, WriteReadRoundTripKeepsEveryByte)
{
    // The 12 bytes are the 11 spelled out plus the literal's terminator, so the data has a NUL in
    // the middle and another at the end.
    std::string data("a\0b\r\n\xff\xfe end", 12);
    ASSERT_TRUE(files.writeDoc("sub/dir/save3.json", data));
    EXPECT_EQ(files.readDoc("sub/dir/save3.json"), data);
    EXPECT_TRUE(files.docExists("sub/dir/save3.json"));
    ASSERT_TRUE(files.writeDoc("sub/dir/save3.json", ""));
    // An empty document reads as an empty string, which is distinct from the missing value that a
    // removed one gives below.
    EXPECT_EQ(files.readDoc("sub/dir/save3.json"), "");
    EXPECT_FALSE(fs::exists(docs / "sub/dir/save3.json.tmp"));
    EXPECT_TRUE(files.removeDoc("sub/dir/save3.json"));
    EXPECT_FALSE(files.readDoc("sub/dir/save3.json"));
}

TEST_F(FilesTest, DirectoryUnderAFileNameReadsAsMissing)
{
    fs::create_directories(docs / "save3.json");
    EXPECT_FALSE(files.readDoc("save3.json"));
    EXPECT_FALSE(files.docExists("save3.json"));
    fs::create_directories(resA / "data");
    EXPECT_FALSE(files.resExists("data"));
}

// Every way the new text can fail to arrive must leave the old file whole.
TEST_F(FilesTest, FailedWriteLeavesOldFile)
{
    ASSERT_TRUE(files.writeDoc("save3.json", "old"));

    // The temporary cannot be made: its name is taken by a directory.
    fs::create_directories(docs / "save3.json.tmp" / "x");
    // The directory holds an entry, so removing it as if it were a stale temporary fails as well.
    EXPECT_FALSE(files.writeDoc("save3.json", "new"));
    EXPECT_EQ(files.readDoc("save3.json"), "old");
    fs::remove_all(docs / "save3.json.tmp");

    // The target is a directory: the rename fails and the temporary goes away.
    fs::create_directories(docs / "dir.json" / "x");
    EXPECT_FALSE(files.writeDoc("dir.json", "new"));
    EXPECT_TRUE(fs::is_directory(docs / "dir.json"));
    EXPECT_FALSE(fs::exists(docs / "dir.json.tmp"));
}

TEST_F(FilesTest, WriteCutShortLeavesOldFile)
{
    ASSERT_TRUE(files.writeDoc("save3.json", "old"));
    // A file-size limit makes write() stop part-way, as a full disk does.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, write() reports an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Lowering just the soft limit lets the process raise it again without privileges. 4096 is far
    // below the 100000 bytes written next.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool ok = files.writeDoc("save3.json", std::string(100000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(files.readDoc("save3.json"), "old");
    EXPECT_FALSE(fs::exists(docs / "save3.json.tmp"));
}

TEST_F(FilesTest, ReadOnlyFolderLeavesOldFile)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    ASSERT_TRUE(files.writeDoc("save3.json", "old"));
    // Without write permission on the folder no temporary can be created in it. The permission has
    // to come back before the fixture deletes the tree.
    fs::permissions(docs, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(files.writeDoc("save3.json", "new"));
    fs::permissions(docs, fs::perms::owner_all);
    EXPECT_EQ(files.readDoc("save3.json"), "old");
}

TEST_F(FilesTest, StaleOrPlantedTemporaryIsReplacedNotFollowed)
{
    put(root.path / "victim.txt", "victim");
    fs::create_directories(docs);
    // Opening the temporary's name for writing would follow this link and overwrite victim.txt, so
    // the test checks the document and the link's target.
    fs::create_symlink(root.path / "victim.txt", docs / "save3.json.tmp");
    ASSERT_TRUE(files.writeDoc("save3.json", "new"));
    EXPECT_EQ(files.readDoc("save3.json"), "new");
    EXPECT_EQ(Files::readFile(root.path / "victim.txt"), "victim");

    put(docs / "save3.json.tmp", "left by a crash");
    ASSERT_TRUE(files.writeDoc("save3.json", "newer"));
    EXPECT_EQ(files.readDoc("save3.json"), "newer");
}

// The umask clears bits when a file is created: 0644 under 077 would come out as 0600. The
// requested mode therefore has to hold regardless of it, also when an existing file with another
// mode is replaced, as from the second row on.
TEST_F(FilesTest, ModeIsExactlyTheOneAskedWhateverTheUmask)
{
    struct Case {
        unsigned mode;
        mode_t umask;
    } cases[] = {{0600, 022}, {0644, 077}, {0640, 0}, {0600, 0}, {0604, 066}};
    for (const auto& c : cases) {
        mode_t old = ::umask(c.umask);
        bool ok = files.writeDoc("m.json", "x", c.mode);
        ::umask(old);
        // Asserted after the umask is restored, because a failed ASSERT leaves the test at once
        // and the umask belongs to the whole process.
        ASSERT_TRUE(ok);
        EXPECT_EQ(modeOf(docs / "m.json"), c.mode) << std::oct << c.mode << " umask " << c.umask;
    }
    // Only permission bits are taken.
    ASSERT_TRUE(files.writeDoc("m.json", "x", 04755));
    EXPECT_EQ(modeOf(docs / "m.json"), 0755u);
    // A copy keeps the source's mode.
    ASSERT_TRUE(files.writeDoc("secret", "pin", 0600));
    ASSERT_TRUE(files.copyDoc("secret", "secret.bak"));
    EXPECT_EQ(modeOf(docs / "secret.bak"), 0600u);
    EXPECT_EQ(files.readDoc("secret.bak"), "pin");
}

TEST_F(FilesTest, ResourcesAreSearchedInOrder)
{
    put(resA / "data/lang_en.xml", "A");
    put(resB / "data/lang_en.xml", "B");
    put(resB / "data/lang_de.xml", "B-de");
    EXPECT_EQ(files.readRes("data/lang_en.xml"), "A");
    EXPECT_EQ(files.readRes("data/lang_de.xml"), "B-de");
    EXPECT_EQ(files.resPath("data/lang_de.xml"), resB / "data/lang_de.xml");
    EXPECT_FALSE(files.readRes("data/lang_fr.xml"));
    EXPECT_FALSE(files.resExists("data/lang_fr.xml"));
    // Replaces the search list, so with resA gone the same name now gives the copy in resB.
    files.setResourceDirs({resB});
    EXPECT_EQ(files.readRes("data/lang_en.xml"), "B");
}
