// The library's string table: the sample host's heading, underline and address rows (ids 1 to
// 25), in the fixed columns of the heading: LAST 1-12, FIRST 13-27, STREET 28-49, CITY 50-70,
// STATE 71-76, ZIPCODE 77-81. The rows are sorted by LAST.
#include "platform/string_table.h"

namespace vxfrpcs {

namespace {
// Holds constant text rows keyed by number and hands the whole table out through one accessor;
// nothing here formats or looks up a row. The column layout exists only as blanks typed into each
// literal, so a changed value needs its padding changed by the same amount: ABERNATHY is 9 letters
// plus 3 blanks, which puts CLARA at column 13. The ids rise by one from 1 in array order, so a
// name inserted between BRANDT (6) and CALLOWAY (7) takes 7 and moves each later id up by one to
// keep both the order and the run of ids.
constexpr LibraryString kStrings[] = {
    {1, "LAST        FIRST          STREET                CITY                 STATE ZIPCODE"},
    {2, "-----------------------------------------------------------------------------------"},
    {3, "ABERNATHY   CLARA          114 BIRCH LANE        SPRINGFIELD          IL    62704"},
    {4, "ALVAREZ     MIGUEL         2201 CANYON ROAD      SANTA FE             NM    87501"},
    {5, "BECKETT     HAROLD         9 HARBOR VIEW         PORTLAND             ME    04101"},
    {6, "BRANDT      ELSA           407 MILL STREET       MADISON              WI    53703"},
    {7, "CALLOWAY    JUNE           58 ORCHARD AVENUE     ROCHESTER            MN    55901"},
    {8, "DELACROIX   PIERRE         1300 RAMPART STREET   NEW ORLEANS          LA    70116"},
    {9, "DUNMORE     ISAAC          76 QUARRY HILL ROAD   BARRE                VT    05641"},
    {10, "ELLSWORTH   MARGARET       320 LAKESHORE DRIVE   DULUTH               MN    55802"},
    {11, "FAIRCHILD   OWEN           12 WILLOW COURT       ATHENS               GA    30601"},
    {12, "GALLAGHER   NORA           845 PRAIRIE AVENUE    LINCOLN              NE    68508"},
    {13, "HALVORSEN   ERIK           61 FJORD WAY          BALLARD              WA    98107"},
    {14, "IBARRA      LUCIA          2750 MESA BOULEVARD   TUCSON               AZ    85719"},
    {15, "JANSSEN     PIETER         19 TULIP STREET       HOLLAND              MI    49423"},
    {16, "KOWALSKI    TERESA         633 FOUNDRY ROAD      TOLEDO               OH    43604"},
    {17, "LINDQVIST   ASTRID         8 SPRUCE TERRACE      BANGOR               ME    04401"},
    {18, "MARCHETTI   PAOLO          1401 VINEYARD LANE    NAPA                 CA    94558"},
    {19, "NAKAMURA    KENJI          302 CHERRY HILL ROAD  SEATTLE              WA    98122"},
    {20, "OKAFOR      ADA            57 MAGNOLIA STREET    SAVANNAH             GA    31401"},
    {21, "PEMBERTON   SILAS          990 TURNPIKE ROAD     HARTFORD             CT    06106"},
    {22, "QUINTERO    ROSA           415 ADOBE WAY         EL PASO              TX    79901"},
    {23, "RASMUSSEN   KARL           28 DAIRY FARM ROAD    EAU CLAIRE           WI    54701"},
    {24, "SOKOLOV     IRINA          703 RIVERBANK DRIVE   PITTSBURGH           PA    15222"},
    {25, "THORNTON    WALTER         150 COTTON MILL ROAD  GREENVILLE           SC    29601"},
};
}  // namespace

// The view takes its length from the array, so an added row is included without a count to update.
// It copies no entries and stays valid for as long as the program runs, because the array has
// static storage. Positions count from 0 and ids from 1: id 3, the first address row, is at index
// 2.
std::span<const LibraryString> LibraryStrings() { return kStrings; }

}  // namespace vxfrpcs
