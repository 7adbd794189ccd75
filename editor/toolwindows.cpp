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

void ToolWindows::ShowSample()
{
    if (!m_sample) {
        m_sample = new SampleWindow(m_document, m_places, &m_main);
        QObject::connect(m_sample, &SampleWindow::CharacterChosen, &m_main,
            [this](char32_t code) { m_characterChosen(code); });
    }
    m_sample->ShowBeside(m_main, FramesToKeepClear());
}

void ToolWindows::ShowCheck()
{
    if (!m_check) {
        m_check = new CheckWindow(m_document, m_places, &m_main);
        QObject::connect(m_check, &CheckWindow::CharacterChosen, &m_main,
            [this](char32_t code) { m_characterChosen(code); });
    }
    m_check->ShowBeside(m_main, FramesToKeepClear());
}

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
