// Fault injection helpers: forked children, kxtool runs, tmpfs mounts, generated lists.
#include "faults_helpers.h"

#include "common/treebuilder.h"
#include "listfile/listfile.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace kxfault {

namespace {

// What a child does before its body or program runs; on any failure it ends at once.
void applySetup(const ChildSetup& setup) {
    // Each variable overwrites any value the child inherited, because setenv is called with a
    // nonzero third argument.
    for (const auto& [name, value] : setup.environment)
        ::setenv(name.c_str(), value.c_str(), 1);
    ::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit then fails with EFBIG
    // A negative limit leaves the inherited file size limit alone. Soft and hard limits are set to
    // the same value, so the child cannot raise the limit again.
    if (setup.fileSizeLimit >= 0) {
        const rlimit limit{rlim_t(setup.fileSizeLimit), rlim_t(setup.fileSizeLimit)};
        // Each setup step has its own exit code (120 for the limit, 121 for the user switch), so a
        // caller can tell from the result which step failed.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(120);
    }
    // The group list and the group id are changed before the user id, because once the process is
    // no longer root those two calls would fail. The group id takes the same number as the user
    // id.
    if (setup.uid >= 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(setup.uid)) != 0 ||
            ::setuid(uid_t(setup.uid)) != 0)
            ::_exit(121);
    }
}

// Reads until end of file, which comes only once every write end of the pipe is closed. It then
// reaps the child. Draining first keeps a child that writes a lot from blocking on a full pipe
// before it can exit.
ChildResult waitFor(pid_t pid, int readEnd) {
    ChildResult result;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(readEnd, buf, sizeof buf);
        // An interrupted read is retried; any other error, or end of file, ends the message.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.message.append(buf, std::size_t(n));
    }
    ::close(readEnd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Only one of these holds for a child that ended, and the other field keeps the value
    // ChildResult starts with.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

// The pointers point into the strings' own buffers, so `args` must outlive the result and must not
// change meanwhile. The closing null is what execv expects.
std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

} // namespace

// mkdtemp fills in the XXXXXX and creates the folder for its owner only; the chmod lets other
// users read and enter it.
ScratchDir::ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "kxfault-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    ::chmod(m_path.c_str(), 0755);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // A test may have taken the write permission away from a folder inside.
    for (auto it = fs::recursive_directory_iterator(m_path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Symlinks are skipped so the chmod never reaches a folder outside the scratch tree.
        // Errors only stop the walk, and remove_all below still runs.
        if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
    }
    fs::remove_all(m_path, ec);
}

// A folder that is missing or unreadable gives an empty list. The names are sorted so that they
// can be compared with a fixed list.
std::vector<std::string> listing(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ChildResult runInChild(const std::function<int(std::string& message)>& body,
                       const ChildSetup& setup) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(fds[0]);
        applySetup(setup);
        std::string message;
        // With these defaults, a normal return exits with the body's code, a kx::Error exits with
        // 1 and sends its code, and any other exception exits with 3 and sends -1.
        int code = 3;
        int error = -1;
        try {
            code = body(message);
        } catch (const kx::Error& e) {
            message = e.what();
            error = int(e.code());
            code = 1;
        } catch (const std::exception& e) {
            message = e.what();
        } catch (...) {
            message = "unknown exception";
        }
        // The error's code goes first, as a fixed-size prefix of what the child sends back.
        message.insert(0, reinterpret_cast<const char*>(&error), sizeof error);
        // Loops over partial writes; on a failed write it stops, and the parent gets a shorter
        // message.
        for (std::size_t off = 0; off < message.size();) {
            const ssize_t n = ::write(fds[1], message.data() + off, message.size() - off);
            if (n <= 0) break;
            off += std::size_t(n);
        }
        ::_exit(code); // no destructors, no test framework teardown in the child
    }
    ::close(fds[1]);
    // The parent closes its copy of the write end first; otherwise waitFor would never see end of
    // file.
    ChildResult result = waitFor(pid, fds[0]);
    int error = -1;
    // The first sizeof(int) bytes are the error code, and the rest is the text. If the child died
    // before writing that much, error stays -1 and the message is kept whole.
    if (result.message.size() >= sizeof error) {
        std::memcpy(&error, result.message.data(), sizeof error);
        result.message.erase(0, sizeof error);
    }
    // A negative code means no kx::Error was thrown, so result.error is left unset.
    if (error >= 0) result.error = kx::ErrorCode(error);
    return result;
}

namespace {
// A copy of kxtool that every user can run, for a child that runs as another user: the build
// folder may lie where that user cannot reach (a checkout under /root). Made once, in a folder
// of its own below the temporary folder, and removed when the tests end.
const std::string& toolForEveryone() {
    // A function-local static is built once, on the first call from a child that needs another
    // user, and is destroyed at normal program exit. If mkdtemp or the copy fails, the exception
    // reaches the caller.
    static const struct Copy {
        fs::path folder;
        std::string tool;
        Copy() {
            std::string tmpl = (fs::temp_directory_path() / "kxtool-XXXXXX").string();
            if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
            folder = tmpl;
            tool = (folder / "kxtool").string();
            fs::copy_file(KXTOOL_PATH, tool);
            using p = fs::perms;
            const p everyone =
                p::owner_all | p::group_read | p::group_exec | p::others_read | p::others_exec;
            fs::permissions(folder, everyone);
            fs::permissions(tool, everyone);
        }
        ~Copy() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } copy;
    return copy.tool;
}

// Starts kxtool with the arguments; its standard error goes to `errorFd` (/dev/null when -1).
pid_t spawnTool(const std::vector<std::string>& args, const ChildSetup& setup, int errorFd) {
    // The world-readable copy is used only when the child switches to another user.
    std::vector<std::string> all{setup.uid >= 0 ? toolForEveryone() : KXTOOL_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv = argvOf(all);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // dup2 gives the new descriptors no close-on-exec flag, so stderr survives execv even
        // though the pipe itself was opened with O_CLOEXEC. If execv fails, the child exits with
        // 127.
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(errorFd >= 0 ? errorFd : devNull, STDERR_FILENO);
        applySetup(setup);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}
} // namespace

// The message holds the tool's standard error as written, with no error-code prefix to strip.
ChildResult runTool(const std::vector<std::string>& args, const ChildSetup& setup) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = spawnTool(args, setup, fds[1]);
    ::close(fds[1]);
    return waitFor(pid, fds[0]);
}

// Nobody waits for this child, so the caller must reap the returned pid. Its standard error is
// discarded.
pid_t startTool(const std::vector<std::string>& args, const ChildSetup& setup) {
    return spawnTool(args, setup, -1);
}

// The afterFlush hook is set inside the forked child only, so the test process's own setting is
// untouched. A null tree saves the tree that was just opened.
ChildResult saveInChild(const std::string& listPath, kx::EntryTree* tree, const ChildSetup& setup,
                        long long archiveSizeLimit, void (*afterFlush)(const std::string&)) {
    return runInChild(
        [&](std::string&) {
            kx::io::FileReplacement::afterFlush = afterFlush;
            kx::ListContainer container;
            auto opened = kx::openListFile(container, listPath);
            kx::regroupRootFolder(*opened);
            auto limitArchive = [archiveSizeLimit] {
                // A negative archive limit means the file size limit is left as it is; otherwise
                // limitArchive applies it when saveListFile calls it.
                if (archiveSizeLimit < 0) return;
                const rlimit limit{rlim_t(archiveSizeLimit), rlim_t(archiveSizeLimit)};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            };
            // Exit code 0 means saveListFile returned true, and 2 means it returned false.
            return kx::saveListFile(container, tree ? *tree : *opened, listPath, {}, limitArchive)
                       ? 0
                       : 2;
        },
        setup);
}

// A failed mount does not throw; it leaves m_mounted false and records the reason for a test to
// report.
TmpfsMount::TmpfsMount(const std::string& folder, std::size_t bytes) : m_folder(folder) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
        m_mounted = true;
    } else {
        m_reason = "mounting a tmpfs is not permitted here (" + std::string(std::strerror(errno)) +
                   "); it needs root with CAP_SYS_ADMIN outside a restricted container";
    }
}

TmpfsMount::~TmpfsMount() {
    // If a plain unmount fails, for example because the mount is busy, it falls back to a lazy
    // detach.
    if (m_mounted && ::umount2(m_folder.c_str(), 0) != 0) ::umount2(m_folder.c_str(), MNT_DETACH);
}

// The same seed always gives the same tree. The root counts as the first entry, so the result
// holds `entries` entries in all.
std::unique_ptr<kx::EntryTree> generatedTree(std::size_t entries, unsigned seed) {
    std::mt19937 rng(seed);
    kxtest::TreeBuilder b{"D:\\generated"};
    b.tree().headerText = "generated list";
    kx::Entry* root = kxtest::EntryEdit(b.root()).dates("", "");
    std::vector<kx::Entry*> folders{root};
    for (std::size_t i = 1; i < entries; ++i) {
        // Mostly one of the recent folders, so the tree grows deep as well as wide.
        const std::size_t recent = std::min<std::size_t>(folders.size(), 16);
        // Picks among the last up to 16 folders made. For example, with 40 folders, rng() % 16 ==
        // 0 gives index 39, the newest folder, and 15 gives index 24.
        kx::Entry* parent = folders[folders.size() - 1 - rng() % recent];
        // A parent at depth 10 or more is replaced by the root, which keeps the depth bounded.
        if (parent->depth() >= 10) parent = root;
        const bool isFolder = rng() % 10 == 0;
        // The "_i" suffix makes every name unique whatever the random number.
        const std::string name = (isFolder ? "folder " : "file ") + std::to_string(rng() % 100000) +
                                 "_" + std::to_string(i) + (isFolder ? "" : ".dat");
        kxtest::EntryEdit e = b.add(parent, name, isFolder ? kx::kFolder : kx::kFile);
        e.dates("12.03.2024 09:15:42", "02.11.2025 18:04:10").attributes(kx::archive);
        e.size(isFolder ? 0 : rng() % 5000000);
        if (isFolder) folders.push_back(e);
    }
    return b.take();
}

// Returns -1 when opening fails, copying the exception text into `error` if a pointer is given.
long long openedEntryCount(const std::string& path, std::string* error) {
    try {
        kx::ListContainer container;
        auto tree = kx::openListFile(container, path);
        return static_cast<long long>(kx::countTree(tree->root()).entries);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return -1;
    }
}

// Strips one trailing newline, then requires more than one character, no other newline and a final
// period. For example, "Saved.\n" passes, "." fails and "a\nb." fails.
bool isOneSentence(const std::string& text) {
    std::string t = text;
    if (!t.empty() && t.back() == '\n') t.pop_back();
    return t.size() > 1 && t.find('\n') == std::string::npos && t.back() == '.';
}

} // namespace kxfault
