/*
 * Keeps the help text as a constant table of lines and joins them into one string on request.
 * Nothing is cached, so each call builds a new string that the caller owns.
 */
#include "helptext.h"

#include <array>

namespace vesk {

namespace {

// Spaces at the start and end of lines are part of the text.
constexpr std::array<const char *, 78> Lines{
    "VESK Font Editor Help",
    "",
    "Creating new font files",
    "  Create a new font file by",
    "  using the New Font menu",
    "  items.",
    "  ",
    "  ",
    "Opening existing font files",
    "  Open an existing font by",
    "  using the Open Font menu",
    "  item. The font must be a",
    "  valid VESK font for the",
    "  editor to work.",
    "  ",
    "  VESK Font Editor currently",
    "  supports only three font",
    "  sizes; 4x8 pixels, 8x8 ",
    "  pixels, and 16x16 pixels.",
    "  ",
    "Selecting a character",
    "  Select the character to",
    "  edit by entering it in the",
    "  Current Character text box",
    "  (as either hexadecimal or",
    "  base-10 number).",
    "  ",
    "  Only single byte ",
    "  characters can be edited",
    "  (0x00 - 0xFF).",
    "  ",
    "  The character is previewed",
    "  at normal size. The ",
    "  Windows default character",
    "  name is displayed below",
    "  the preview.",
    "  ",
    "  You can also select a ",
    "  character by showing the",
    "  Character Picker.",
    "  ",
    "Character Picker",
    "  Show/hide the character",
    "  picker toolbox by clicking",
    "  on the button.",
    "  ",
    "  Characters currently",
    "  defined in the font are",
    "  shown in mormal size in",
    "  the grid. Characters not",
    "  defined have a red 'x' ",
    "  in the grid.",
    "  ",
    "  Double-click a character",
    "  to select it, or use the",
    "  cursor keys to select a",
    "  character, the press ",
    "  Enter.",
    "  ",
    "Editing a character",
    "  A simple pixel grid is ",
    "  used to edit characters.",
    "  Left-click to set a pixel",
    "  black. Right-click to ",
    "  reset a pixel to white.",
    "  ",
    "  The cursor position is",
    "  shown on the status bar,",
    "  along with the current",
    "  font file size.",
    "  ",
    "Cut/Copy/Paste/Clear",
    "  The edit menu commands",
    "  work on entire characters",
    "  only. You can't cut/copy/",
    "  paste sections of the ",
    "  character; only the",
    "  entire character.",
};

} // namespace

QString HelpText()
{
    QString text;
    // The table's size is written out: a line beyond it does not compile, while a missing one
    // leaves a null pointer at the end, which QLatin1String turns into an empty line. The size
    // therefore changes together with the text.
    for (const char *line : Lines) {
        // Each byte becomes one character, so the table must stay within Latin-1; a character
        // saved as two UTF-8 bytes would show as two.
        text += QLatin1String(line);
        // An empty entry still gives a line: "" adds just these two characters, and a line of two
        // spaces adds four in all.
        text += QLatin1String("\r\n");
    }
    return text;
}

} // namespace vesk
