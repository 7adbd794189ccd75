#pragma once

#include <QRect>
#include <QString>
#include <QtGlobal>

#include <cstdint>

namespace vesk {

// What the picker needs of the main window, and no more; frmMain implements it.
class PickerHost
{
public:
    virtual ~PickerHost() = default;
    // Makes a character current in the editor; the picker then calls ActivateMain.
    virtual void EditChar(char32_t CharVal) = 0;
    // Gives the keyboard focus back to the main window.
    virtual void ActivateMain() = 0;
    virtual void SetPickerButtonCaption(const QString &caption) = 0;
    // The main window's frame: position and size on the screen.
    virtual QRect MainFrameGeometry() const = 0;
    // A font file dropped on the picker: the editor opens it as it opens any file.
    virtual void OpenDroppedFile(const QString &path) = 0;
    // A key pressed in the picker that the picker has no use for, to run the command it is the
    // shortcut of; true when one ran. A host without commands runs none.
    virtual bool RunShortcut(int keyCode, int shift)
    {
        Q_UNUSED(keyCode);
        Q_UNUSED(shift);
        return false;
    }
    // The selected range began, changed or ended.
    virtual void SelectionChanged() { }
};

} // namespace vesk
