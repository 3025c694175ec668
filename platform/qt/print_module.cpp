/*
 * Loads the printing module at run time, trying two folders in turn, and keeps the outcome for the
 * life of the process, so that a missing module fails printing and not the program's start.
 */
#include "platform/qt/print_module.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>

#include "platform/print_job.h"

namespace platform::qt {
namespace {

using cups::kModuleFile;
using cups::kOpenSymbol;
using cups::OpenDestinationFunction;

struct Module {
    OpenDestinationFunction open = nullptr;
    std::string problem;
};

// Beside the program (as built), or where it is installed, relative to the
// program's folder.
Module Load() {
    Module loaded;
    const QDir programFolder(QCoreApplication::applicationDirPath());
    for (const QString& folder : {QStringLiteral("."), QStringLiteral(QUARVEL_MODULE_DIR_FROM_BIN)}) {
        const std::string path = QDir::cleanPath(programFolder.filePath(folder + "/" + kModuleFile)).toStdString();
        // RTLD_NOW makes an unresolved symbol fail here, with a reason to report, rather than in
        // the middle of printing.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            loaded.problem = dlerror();
            continue;
        }
        // The symbol is a variable holding the function's pointer, hence the extra dereference.
        if (const auto* open = static_cast<const OpenDestinationFunction*>(dlsym(module, kOpenSymbol))) {
            loaded.open = *open;
            return loaded;
        }
        loaded.problem = path + " is not Quarvel's printing module";
        dlclose(module);
    }
    return loaded;
}

}  // namespace

OpenDestinationFunction PrintModule() {
    // A failed load is remembered as well: later calls report the same problem without trying
    // again.
    static const Module module = Load();
    if (module.open == nullptr) FailPrinting("printing is not available: " + module.problem);
    return module.open;
}

}  // namespace platform::qt
