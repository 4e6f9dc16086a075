#pragma once

#include "platform/controls/RtfDocument.h"

#include <QString>

namespace ctl {

// Writes an RtfDocument in the line layout the program's colouring reads:
//   line 0  {\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil\fcharset0 Name;}...}
//   line 1  {\colortbl \redR\greenG\blueB;...}   (no empty entry in front)
//   line 2  \viewkind4\uc1\pard\lang1033\f0\fsN <text>   (the prefix ends with a blank)
// then each paragraph ends with \par and CR LF, and the document with "}".
// A whole document's last paragraph ends with \par too (readers take it as
// the end of the last line); a part of a document, such as a selection,
// writes \par only for the line breaks it holds.
// Every run starts with the control words that differ from the run before;
// the first run always names its colour. Characters outside ASCII are
// written as \uN?, control characters as \'hh, and \, {, } are escaped.
class RtfWriter {
public:
    // defaultFont is font number 0 of the table unless the document names
    // fonts of its own; defaultHalfPoints is the size the prefix sets.
    enum class Extent { WholeDocument, Part };
    static QString write(const RtfDocument &doc, int defaultHalfPoints,
                         Extent extent = Extent::WholeDocument);

    // The same in pieces, for writers that put the text together themselves:
    // the three header lines (fonts and colours of doc; its runs unused), the
    // runs one by one, the end.
    struct State {
        explicit State(int defaultHalfPoints);
        RtfCharFormat current;
        int defaultHalfPoints;
        bool first = true;
    };
    static void appendHeader(QString &out, const RtfDocument &doc, int defaultHalfPoints);
    static void appendRun(QString &out, const RtfRun &run, State &state);
    static void appendEnd(QString &out, const State &state, Extent extent);
};

} // namespace ctl
