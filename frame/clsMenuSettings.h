#pragma once

#include <memory>

// Which of the main window's document commands a child window supports.
// Each child owns one, sets its flags once while it loads and hands the
// same object to the main window whenever it is activated. The main window
// holds it shared, so it outlives the child that was active last.
class clsMenuSettings {
public:
    bool blnCanSave = false;
    bool blnCanOpen = false;
    bool blnSelectAll = false;
    bool blnReplace = false;
    bool blnCopy = false;
    bool blnCut = false;
    bool blnPaste = false;
    bool blnUndo = false;
    bool blnFind = false;
    bool blnCanPrint = false;
    bool blnCanCreateChart = false;
    bool blnCanChart = false;
    // Handed over with the rest; no menu item of the main window reads it.
    bool blnEdit = false;
    bool blnSnapShot = false;
};

using MenuSettingsPtr = std::shared_ptr<clsMenuSettings>;
