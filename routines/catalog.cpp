/*
 * Finds a routine by comparing names in catalogue order; the first match is returned by copy.
 */
#include "routines/catalog.h"

namespace quarvel {

std::optional<RoutineEntry> FindRoutine(std::string_view selectedText) {
    for (const RoutineEntry& entry : RoutineCatalog) {
        if (entry.DisplayName == selectedText) return entry;
    }
    return std::nullopt;
}

}  // namespace quarvel
