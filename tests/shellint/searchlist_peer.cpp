// A process that keeps a web search site list as a property window does: it opens a panel,
// prints "HANDLE <n>", and hands every text it receives to the list's decoder. After each text
// it prints the list: "COUNT <n>", one "SITE <title>\t<prefix>\t<suffix>" per site, "INDEX <i>"
// and "DONE".
//
//   searchlist_peer <class>
#include "lists/myparam.h"
#include "platform/messagepanel.h"
#include "shellint/mysearchlist.h"
#include "support/peersay.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    platform::PanelEndpoint panel(args[1]);
    if (!panel.IsOpen())
        return 1;
    panel.SetTextHandler([](const QString &text) {
        const TMyParam param(text);
        for (const TMyParamOption &o : param.Options)
            HandleSearchListWord(o, SearchList());
        const TMySearchList &list = SearchList();
        Say(QStringLiteral("COUNT %1").arg(list.Count()));
        for (int i = 0; i < list.Count(); ++i)
            Say(QStringLiteral("SITE ") + list.Title(i) + u'\t' + list.Prefix(i) + u'\t' + list.Suffix(i));
        Say(QStringLiteral("INDEX %1").arg(list.CurrentIndex()));
        Say(QStringLiteral("DONE"));
    });
    Say(QStringLiteral("HANDLE %1").arg(panel.Handle()));
    return app.exec();
}
