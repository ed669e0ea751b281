// The command interpreter: started with CreateProcessA on the command line
// "<program>" /C <command>, with the program's handles and environment (COPYCMD set to
// /Y), and waited for.
// The program's break-key handler is its own and is not inherited: the interpreter gets
// the system's default handling and can be stopped, while the program goes on.
// The interpreter runs in a job of its own that ends every process in it when its last
// handle closes: the program holds that handle alone, so whatever the interpreter started
// ends when the interpreter has ended, or with the program, however the program ends.
#include <cwchar>
#include <string>

#include "platform/process.h"
#include "platform/win32/names.h"
#include "platform/win32/system_error.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

namespace {

// The program name in quotes, so that a blank in its path does not split it; the command
// follows exactly as given, for the interpreter to parse.
std::string InterpreterCommandLine(const std::string& program, const std::string& command) {
    std::string line = "\"" + program + "\"";
    if (!command.empty())
        line += " /C " + command;
    return line;
}

// The program's environment block with COPYCMD=/Y in place of any COPYCMD it has (names
// of variables are compared without regard to case), so that COPY never asks before it
// replaces a file, whatever the user's setting or the way the interpreter was started.
std::wstring InterpreterEnvironment() {
    std::wstring block;
    wchar_t* const strings = ::GetEnvironmentStringsW();
    if (strings != nullptr) {
        for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
            if (::_wcsnicmp(entry, L"COPYCMD=", 8) != 0) {
                block += entry;
                block += L'\0';
            }
        }
        ::FreeEnvironmentStringsW(strings);
    }
    block += L"COPYCMD=/Y";
    block += L'\0';
    block += L'\0';
    return block;
}

// A job that ends every process in it when its last handle closes; none when the system
// gives none. The handle is not inherited, so no process in the job can keep it alive.
UniqueHandle KillOnCloseJob() {
    UniqueHandle job(::CreateJobObjectA(nullptr, nullptr));
    if (!job.IsOpen())
        return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits,
                                   sizeof limits))
        job.Reset();
    return job;
}

}  // namespace

InterpreterRun RunInterpreter(const std::string& quotedProgram, const std::string& command,
                              const File*) {
    InterpreterRun run;
    // COMSPEC may be set with quotes around a name that holds a blank.
    const std::string program = NameWithoutQuotes(quotedProgram);
    std::string line = InterpreterCommandLine(program, command);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    // The program is named exactly: no search along PATH, no extension added.
    std::wstring environment = InterpreterEnvironment();
    // Started suspended, so that it is in the job before it can start anything.
    const UniqueHandle job = KillOnCloseJob();
    if (!::CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                          CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED, environment.data(),
                          nullptr, &startup, &child)) {
        run.refusal = LastRefusal();
        run.hostPath = program;
        // A directory is no program: the system gives it a code of no kind of its own.
        const DWORD attributes = ::GetFileAttributesA(program.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            run.refusal = Refusal::AccessDenied;
            run.reason.kind = ReasonKind::Directory;
        }
        return run;
    }
    // Both handles close on the way out; only the process is waited for.
    const UniqueHandle process(child.hProcess);
    const UniqueHandle thread(child.hThread);
    // A system that refuses it a job (one without nested jobs, where the program's own job
    // forbids it) runs the interpreter as it always did.
    if (job.IsOpen())
        ::AssignProcessToJobObject(job.Get(), process.Get());
    ::ResumeThread(thread.Get());
    DWORD exitCode = 0;
    if (::WaitForSingleObject(process.Get(), INFINITE) == WAIT_OBJECT_0 &&
        ::GetExitCodeProcess(process.Get(), &exitCode)) {
        run.exited = true;
        run.exitStatus = static_cast<int>(exitCode);
    }
    return run;
}

// cmd.exe ends a name at a "/" and reads what follows as a switch.
bool InterpreterReadsSlashAsSwitch() {
    return true;
}

}  // namespace areaflag::platform
