#pragma once

namespace ctl { class ImageList; }

// The main window's pictures, drawn by the program itself.
namespace shellicons {

// Positions in the item image list.
enum Icon : int {
    Help = 0,
    NewConnection = 1, // also a connection item whose connection is open
    SqlAnalyzer = 2,
    Find = 3,
    Open = 4,
    Save = 5,
    Connecting = 6,   // a connection item while it is being opened
    ConnectionIdle = 7,
    Print = 8,
};

// Fills the item icons, in the order above.
void FillItemIcons(ctl::ImageList &list);
// Fills the group-title icons: 0 connections, 1 tools.
void FillTitleIcons(ctl::ImageList &list);

} // namespace shellicons
