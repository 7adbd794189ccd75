/*
 * Creates the picker, sample and check windows on demand and keeps them in QPointers, which turn
 * null when a window is destroyed. The sample and the check share one template that makes,
 * connects and places them, given the frames to avoid.
 */
#include "toolwindows.h"

#include "charpicker.h"
#include "checkwindow.h"
#include "samplewindow.h"

namespace vesk {

ToolWindows::ToolWindows(QWidget &mainWindow, Document &document, WindowPlaces &places,
    PickerState &pickerState, PickerHost &pickerHost, std::function<void(char32_t)> characterChosen)
    : m_main(mainWindow)
    , m_document(document)
    , m_places(places)
    , m_pickerState(pickerState)
    , m_pickerHost(pickerHost)
    , m_characterChosen(std::move(characterChosen))
    , m_help(places)
{
}

ToolWindows::~ToolWindows()
{
    // Deleted while m_characterChosen still exists, since signals from the sample and the check
    // call it through this object. For a null pointer, delete does nothing.
    delete m_picker;
    delete m_sample;
    delete m_check;
}

frmCharPicker &ToolWindows::Picker()
{
    if (!m_picker)
        m_picker = new frmCharPicker(m_document, m_pickerState, m_places, m_pickerHost, &m_main);
    return *m_picker;
}

std::vector<QRect> ToolWindows::FramesToKeepClear() const
{
    // The sample and the check may share a side, as they always have.
    std::vector<QRect> frames;
    if (m_picker && m_picker->isVisible())
        frames.push_back(m_picker->frameGeometry());
    frames.push_back(m_main.frameGeometry());
    return frames;
}

template <class Window> void ToolWindows::ShowBesideMain(QPointer<Window> &window)
{
    if (!window) {
        window = new Window(m_document, m_places, &m_main);
        // Connected once, on creation: connecting at each show would report one chosen character
        // several times.
        QObject::connect(window, &Window::CharacterChosen, &m_main,
            [this](char32_t code) { m_characterChosen(code); });
    }
    window->ShowBeside(m_main, FramesToKeepClear());
}

void ToolWindows::ShowSample() { ShowBesideMain(m_sample); }

void ToolWindows::ShowCheck() { ShowBesideMain(m_check); }

void ToolWindows::ShowHelp() { m_help.ShowHelp(m_main); }

void ToolWindows::CloseAll()
{
    if (m_picker)
        m_picker->close();
    if (m_sample)
        m_sample->close();
    if (m_check)
        m_check->close();
}

} // namespace vesk
