/*
 * Shows one media file's path in a selectable label and registers a message panel for that file.
 * Text sent to the panel is parsed as switches, and a CLOSE switch closes the window.
 */
#include "shell/mediaproperty.h"

#include "lists/myparam.h"
#include "widgets/appinfo.h"
#include "widgets/mymessagepanel.h"

#include <QLabel>
#include <QVBoxLayout>

TApp_MediaProperty::TApp_MediaProperty(const QString &path, QWidget *parent) : QWidget(parent), m_path(path)
{
    setObjectName(QStringLiteral("App_MediaProperty"));
    setWindowTitle(AppTitle());
    auto *layout = new QVBoxLayout(this);
    Label_FileName = new QLabel(path, this);
    Label_FileName->setObjectName(QStringLiteral("Label_FileName"));
    Label_FileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(Label_FileName);
    resize(480, 160);

    MyMessagePanel1 = new TMyMessagePanel(this, QStringLiteral("TApp_MediaProperty"));
    MyMessagePanel1->SetShownFile(path);
    MyMessagePanel1->OnTextChange = [this](TMyMessagePanel *sender, const QString &text) {
        MyMessagePanel1TextChange(sender, text);
    };
}

TApp_MediaProperty::~TApp_MediaProperty() = default;

// Any other switch or plain argument in the text is ignored, and the sender is not used.
void TApp_MediaProperty::MyMessagePanel1TextChange(TMyMessagePanel *, const QString &text)
{
    const TMyParam param(text);
    if (param.HasSwitch(u"CLOSE"))
        close();
}
