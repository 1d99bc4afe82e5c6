#include "vuro/base/crash_stacks.hpp"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vuro {
namespace {

constexpr int kFailingFrames = 64;
// Attaching and reading the symbols of the web engine's library takes
// seconds on a loaded machine; a debugger still at it after this is ended,
// and the process dies with what was written.
constexpr unsigned kDebuggerSeconds = 90;

// Set by the preparation, only read by the writer.
char g_debugger[4096] = {};
CrashStacks g_which = CrashStacks::FailingThread;

// A line built in place: no allocation, no locale, no stdio.
class CrashLine {
public:
    CrashLine& text(std::string_view part) {
        const std::size_t room = sizeof(buffer_) - size_;
        const std::size_t taken = part.size() < room ? part.size() : room;
        std::memcpy(buffer_ + size_, part.data(), taken);
        size_ += taken;
        return *this;
    }

    CrashLine& number(unsigned long long value, unsigned base = 10) {
        char digits[24];
        std::size_t count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0);
        if (base == 16) text("0x");
        while (count > 0) text(std::string_view(&digits[--count], 1));
        return *this;
    }

    const char* c_str() {
        if (size_ == sizeof(buffer_)) --size_;
        buffer_[size_] = '\0';
        return buffer_;
    }

    void write_to(int fd) const {
        std::size_t done = 0;
        while (done < size_) {
            const ssize_t written = ::write(fd, buffer_ + done, size_ - done);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return;
            done += static_cast<std::size_t>(written);
        }
    }

private:
    char buffer_[320];
    std::size_t size_ = 0;
};

bool names_fault_address(int signal) {
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE;
}

// Why the kernel sent it: on x86-64 a pointer outside the address space
// (freed memory's junk, say) faults as a protection fault, which reports no
// address at all, so an address 0 alone does not mean a null pointer.
void write_cause(CrashLine& line, int signal, const siginfo_t& info) {
    if (info.si_code == SI_USER || info.si_code == SI_TKILL || info.si_code == SI_QUEUE) {
        line.text("sent by process ").number(static_cast<unsigned>(info.si_pid));
    } else if (info.si_code == SI_KERNEL) {
        line.text("a protection fault, which names no address");
    } else if (signal == SIGSEGV && info.si_code == SEGV_MAPERR) {
        line.text("nothing mapped at the address");
    } else if (signal == SIGSEGV && info.si_code == SEGV_ACCERR) {
        line.text("the mapping there refuses the access");
    } else {
        line.text("code ").number(static_cast<unsigned>(info.si_code));
    }
}

void write_crash_header(int fd, int signal, const siginfo_t* info) {
    CrashLine line;
    line.text("VURODBG crash stacks: ");
    const char* name = ::sigabbrev_np(signal);
    if (name != nullptr)
        line.text("SIG").text(name);
    else
        line.text("signal ").number(static_cast<unsigned>(signal));
    if (info != nullptr) {
        if (names_fault_address(signal)) line.text(" at ").number(reinterpret_cast<std::uintptr_t>(info->si_addr), 16);
        line.text(" (");
        write_cause(line, signal, *info);
        line.text(")");
    }
    char thread_name[17] = {};
    (void)::prctl(PR_GET_NAME, thread_name, 0, 0, 0);
    line.text(" in thread ").number(static_cast<unsigned long long>(::syscall(SYS_gettid)));
    line.text(" \"").text(thread_name).text("\"\n");
    line.write_to(fd);
}

void write_failing_thread(int fd) {
    void* frames[kFailingFrames];
    const int count = ::backtrace(frames, kFailingFrames);
    CrashLine line;
    line.text("the failing thread, from inside:\n").write_to(fd);
    ::backtrace_symbols_fd(frames, count, fd);
}

// gdb attaches from a child of its own: under Yama's tracing rule a child
// may not trace its parent unless the parent names it, so the child waits
// until it is named.
void write_every_thread(int fd) {
    CrashLine pid_text;
    pid_text.number(static_cast<unsigned long long>(::getpid()));
    int named[2];
    if (::pipe2(named, O_CLOEXEC) != 0) return;
    CrashLine heading;
    heading.text("every thread, as gdb reads them:\n").write_to(fd);
    char nx[] = "-nx", batch[] = "-batch", iex[] = "-iex", debuginfod[] = "set debuginfod enabled off", p[] = "-p",
         ex[] = "-ex", threads[] = "info threads", stacks[] = "thread apply all bt 48";
    char* arguments[] = {g_debugger, nx,      batch, iex,    debuginfod, p, const_cast<char*>(pid_text.c_str()),
                         ex,         threads, ex,    stacks, nullptr};
    const pid_t child = ::_Fork();
    if (child == 0) {
        ::close(named[1]);
        char byte = 0;
        while (::read(named[0], &byte, 1) < 0 && errno == EINTR) {}
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        const int nothing = ::open("/dev/null", O_RDONLY);
        if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);
        // The handler's mask is inherited through exec.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::alarm(kDebuggerSeconds);
        ::execve(g_debugger, arguments, environ);
        ::_exit(127);
    }
    ::close(named[0]);
    if (child > 0) (void)::prctl(PR_SET_PTRACER, child, 0, 0, 0);
    ::close(named[1]);
    if (child < 0) return;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
}

std::string find_program_on_path(std::string_view program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t end = rest.find(':');
        const std::string_view folder = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (folder.empty() || folder.front() != '/') continue;
        std::string candidate = std::string(folder) + "/" + std::string(program);
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

extern "C" void write_stacks_and_end(int signal, siginfo_t* info, void*) {
    crash_stacks_write(STDERR_FILENO, signal, info);
    // Blocked while the handler runs, it comes back with the default
    // action as the handler returns.
    ::raise(signal);
}

}  // namespace

CrashStacks crash_stacks_from_env() {
    const char* value = std::getenv("VURO_CRASH_THREADS");
    return value != nullptr && std::string_view(value) == "1" ? CrashStacks::EveryThread : CrashStacks::FailingThread;
}

void crash_stacks_prepare(CrashStacks which) {
    // The first call loads the unwinder's library, which must not happen
    // inside a handler. Asked for no frames, it loads it and unwinds
    // nothing: an unwind here would read the executable's unwind tables
    // into memory at every start, 0.7 MiB of them, for a crash that may
    // never come.
    void* frame[1];
    (void)::backtrace(frame, 0);
    g_which = which;
    g_debugger[0] = '\0';
    if (which != CrashStacks::EveryThread) return;
    const std::string found = find_program_on_path("gdb");
    if (found.size() < sizeof(g_debugger)) found.copy(g_debugger, found.size());
    g_debugger[found.size() < sizeof(g_debugger) ? found.size() : 0] = '\0';
}

void crash_stacks_write(int fd, int signal, const siginfo_t* info) {
    const int saved_errno = errno;
    write_crash_header(fd, signal, info);
    write_failing_thread(fd);
    if (g_which == CrashStacks::EveryThread && g_debugger[0] != '\0') write_every_thread(fd);
    CrashLine end;
    end.text("VURODBG crash stacks end\n").write_to(fd);
    errno = saved_errno;
}

void crash_stacks_install(CrashStacks which, std::initializer_list<int> signal_numbers) {
    crash_stacks_prepare(which);
    struct sigaction action {};
    action.sa_sigaction = &write_stacks_and_end;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : signal_numbers) ::sigaction(signal, &action, nullptr);
}

}  // namespace vuro
