#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quarvel {

// One row of the catalogue: the name the user picks and the bare name of the
// text file, in the working directory, that holds the routine.
struct RoutineEntry {
    std::string_view DisplayName;
    std::string_view FileName;

    friend bool operator==(const RoutineEntry&, const RoutineEntry&) = default;
};

// The ten routines, in the order in which a picked name is tested against
// them: the rows of routines/catalog.tsv, which the build writes out as C++.
inline constexpr std::array<RoutineEntry, 10> RoutineCatalog{{
#include "routines/catalog_rows.inc"
}};

// The entry whose display name equals the text exactly (case-sensitive, whole
// string, no trimming), or none.
std::optional<RoutineEntry> FindRoutine(std::string_view selectedText);

}  // namespace quarvel
