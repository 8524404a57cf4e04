#pragma once
// The QGuiApplication the commands that draw text (export, sheet) need, made without a display.
//
// Threads: the main thread, before anything else of Qt runs. Ownership: the caller keeps the
// application for as long as it draws; the arguments it was made with live as long as the program.

#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <memory>
#include <string>

namespace tarnwell::cli {

inline std::unique_ptr<QGuiApplication> MakeHeadlessGuiApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // What Qt would pick itself, without its warning on every run.
        const std::string runtime = "/tmp/runtime-" + std::to_string(::getuid());
        ::mkdir(runtime.c_str(), 0700);
        qputenv("XDG_RUNTIME_DIR", runtime.c_str());
    }
    static int argc = 1;
    static char name[] = "tarnwell-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace tarnwell::cli
