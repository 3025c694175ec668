/*
 * Tries each path in turn for a library exporting kOpenSymbol and returns the function pointer
 * stored there.
 */
#include "platform/cups/module_loader.h"

#include <dlfcn.h>

namespace quarvel::platform::cups {

OpenDestinationFunction LoadModule(const std::vector<std::string>& paths, std::string& problem) {
    for (const std::string& path : paths) {
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            problem = dlerror();
            continue;
        }
        if (const auto* open = static_cast<const OpenDestinationFunction*>(dlsym(module, kOpenSymbol))) {
            // The module stays open, because the returned pointer leads into its code.
            return *open;
        }
        problem = path + " is not Quarvel's printing module";
        dlclose(module);
    }
    // After several failures, problem describes the last one; with no paths it is untouched.
    return nullptr;
}

}  // namespace quarvel::platform::cups
