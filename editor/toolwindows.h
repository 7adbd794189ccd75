#pragma once

#include "helpcontroller.h"

#include <QPointer>
#include <QRect>

#include <functional>
#include <vector>

class QWidget;

namespace vesk {

class CheckWindow;
class Document;
class frmCharPicker;
class PickerHost;
class SampleWindow;
struct PickerState;
struct WindowPlaces;

// The one keeper of the main window's tool windows: the picker, help, the sample text and the
// font check. Each is made when first wanted and placed by its own rule; all close with the main
// window and go before it, since they refer to it.
class ToolWindows
{
public:
    ToolWindows(QWidget &mainWindow, Document &document, WindowPlaces &places,
        PickerState &pickerState, PickerHost &pickerHost,
        std::function<void(char32_t)> characterChosen);
    ~ToolWindows();
    ToolWindows(const ToolWindows &) = delete;
    ToolWindows &operator=(const ToolWindows &) = delete;

    // Made on first use.
    frmCharPicker &Picker();
    // Null until first made, and again after each is closed for good.
    frmCharPicker *ExistingPicker() const { return m_picker; }
    SampleWindow *ExistingSample() const { return m_sample; }
    CheckWindow *ExistingCheck() const { return m_check; }
    HelpController &Help() { return m_help; }

    // Beside the main window and clear of the picker, which users work in beside the grid.
    void ShowSample();
    void ShowCheck();
    void ShowHelp();

    void CloseAll();

private:
    std::vector<QRect> FramesToKeepClear() const;
    // Makes the sample or check window on first use, then shows it beside the main window.
    template <class Window> void ShowBesideMain(QPointer<Window> &window);

    QWidget &m_main;
    Document &m_document;
    WindowPlaces &m_places;
    PickerState &m_pickerState;
    PickerHost &m_pickerHost;
    std::function<void(char32_t)> m_characterChosen;
    HelpController m_help;
    QPointer<frmCharPicker> m_picker;
    QPointer<SampleWindow> m_sample;
    QPointer<CheckWindow> m_check;
};

} // namespace vesk
