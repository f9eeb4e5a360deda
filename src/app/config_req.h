// The configuration requester: the MIDI driver (with the driver's own
// settings requester behind Reconfigure), the palette and the language.
// Palette and language show at once and a driver chosen in the list is
// loaded at once; Save stores the choices in SEQDECK.CFG, Cancel goes back to
// the stored ones.
//
// A session runs from the first opening to Save or Cancel. Choosing another
// language closes the requester, redraws the desktop in the new texts and
// reopens it through the start-up error handling; the reopening keeps the
// session's driver and palette choices instead of falling back to the
// stored ones.
#pragma once

#include "app/config_lists.h"
#include "drivers/abi/qtdr_gui.h"

namespace app {

extern GadgetType DriverListGad, DriverPropGad, DriverArrowDown, DriverArrowUp, DriverReconfigGad;
extern GadgetType CR_LanGad, CR_PalGad, CR_Save_Gad, CR_Cancel_Gad;
extern SelInfoType DriverListInfo;
extern MultiInfoType CR_LanInfo, CR_PalInfo;

// The choosers show the language list with the loaded language chosen and
// the palette list with the palette in use chosen (inside a session: the
// session's palette).
void InitConfigRadio();
void ConfigReq();
// The desktop's configure button and F8.
void ConfigureItNow();

void DriverSelect();
void DriverListUp();
void DriverListDown();
void MoveDriverList();
void SelectPalette();
void SelectLanguage();
void SaveConfig();
void CloseConfig();

// The driver panel: name (underlined), description and rights line of the
// loaded driver, in the open requester.
void DrawDriverPanel();

// True from the opening at start-up (the /c parameter) until Save or
// Cancel, which then show the information requester.
bool ConfigOpenedAtStartUp();
bool ConfigSessionOpen();

void ResetConfigReqState();

}  // namespace app
