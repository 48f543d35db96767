#pragma once
// The mix design store: table B of "MzBhp.Mdb", one row per design keyed by its number
// SN, and the in-memory design table that planning, the links, manual entry and the
// mixing sequence look designs up in. The design table mirrors table B (numbers below
// 10000) and is reloaded after every change.
#include <filesystem>
#include <string>

#include "core/format.h"
#include "core/plant.h"
#include "core/result.h"
#include "platform/database.h"

namespace kelmar {

/// File name of the mix design database in the data folder.
inline constexpr const char* kDesignDatabase = "MzBhp.Mdb";

/// Table B with its "Primary" index on SN.
const DbSchema& designSchema();

/// "MzBhp.Mdb" in the plant's data folder.
std::filesystem::path designDatabasePath(const Plant& plant);

/// What the design editor saves for one design.
struct DesignFields {
    double code = 0;          // SN, 1..9999
    std::string name;         // Tp and Na: size, strength and slump joined by "-" ("25-18.0-120")
    double mixSeconds = 0;    // MTm
    double waterSplit = 0;    // Wr: 1 splits the water between W1 and W2
    double capacity = 0;      // Capa, m³
    std::string seasonCode;   // the editor's season field; stored as the number it reads as (Sp1)
    std::string quantities;   // SoJa, usually from buildDesignQuantities
};

/// Called at start-up before any order is planned, and by the design editor after every
/// save or delete: replaces the design table with the designs of table B numbered below
/// 10000, in ascending number, as text cells. On failure the table keeps its contents.
Status mfBRead(Plant& plant);

/// Called by the design editor's save: adds the design or rewrites the row with the same
/// number, stamping Tm with the clock's "yyyymmddhhmmss". All or nothing.
Status saveDesign(const Plant& plant, const DateTime& now, const DesignFields& design);

/// Called by the design editor's delete: removes the design with that number; a number
/// that is not stored changes nothing.
Status deleteDesign(const Plant& plant, double code);

/// Called by the design editor's delete-all after the operator confirmed it.
Status deleteAllDesigns(const Plant& plant);

/// The SoJa text of the quantities per m³ held in Bins[b].DesignQty: 35 fields of five
/// characters, "00000" for a bin not in use, otherwise the quantity in its scale's
/// decimals right-aligned. A quantity too wide for its field loses decimals, never
/// magnitude (logged). Called by the design editor before it saves.
std::string buildDesignQuantities(const Plant& plant);

/// Row of the design table (1-based) of the first design whose number reads as sn;
/// 0 when there is none. Used by planning, the order merge, manual entry and the
/// mixing sequence.
int findDesignRow(const Plant& plant, double sn);

}  // namespace kelmar
