// The property window's words for tests of the real executable. They are taken only while the
// variable TAVIO_MSGBOX_LOG is set (the message boxes then go to that log and are answered with
// their default button), as the player's TESTSTATE is; without it they are unknown words.
//
//   TESTSET:<attribute>=<text>  types text into the field written under the attribute ("Title")
//   TESTORDER:<0|1>             clicks "更新予約" when it is not in that state already
//   TESTWRITE[:<ms>]            clicks the "タグ更新" button; with ms the writer gets the edits
//                               that much later (a slow writer, so that a test can look at the
//                               other processes while the write is under way)
//
// The clicks run after the sender has its answer: a write sends notices and may ask questions.
#include "property/mediaproperty.h"

#include "lists/myparam.h"
#include "property/propertyfields.h"
#include "tagwrite/tagwritejob.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

namespace {

int FieldOfAttribute(QStringView attribute)
{
    const auto &fields = PropertyFields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Attribute == attribute)
            return int(i);
    return -1;
}

} // namespace

bool TApp_MediaProperty::TestWord(const TMyParamOption &option)
{
    if (qEnvironmentVariableIsEmpty("TAVIO_MSGBOX_LOG"))
        return false;
    if (option.NameIs(u"TESTSET")) {
        const qsizetype equals = option.Value.indexOf(QLatin1Char('='));
        const int field = equals > 0 ? FieldOfAttribute(QStringView(option.Value).first(equals)) : -1;
        if (field >= 0)
            SetFieldText(field, option.Value.mid(equals + 1), true);
        return true;
    }
    if (option.NameIs(u"TESTORDER")) {
        const bool checked = option.ValueInt() != 0;
        QTimer::singleShot(0, this, [this, checked] {
            if (chkWriteOrder->isChecked() != checked)
                chkWriteOrder->click();
        });
        return true;
    }
    if (option.NameIs(u"TESTWRITE")) {
        if (const int delayMs = option.ValueInt(); delayMs > 0) {
            Writer = [delayMs](const QString &path, const QList<tagwrite::TagFieldEdit> &edits, QObject *receiver,
                               std::function<void(const tagwrite::TagWriteResult &)> done) {
                QTimer::singleShot(delayMs, receiver, [=] { tagwrite::WriteTagsInBackground(path, edits, receiver, done); });
            };
        }
        QTimer::singleShot(0, this, [this] { btnTagWrite->click(); });
        return true;
    }
    return false;
}
