// Menu helpers: clearing a range of items (bounds clamped, sub-menus with them), and an icon
// item whose missing file shows grey yet is chosen like any other.
#include "support/tempdir.h"
#include "support/testapp.h"
#include "widgets/menuitems.h"

#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Collects the text of each item in menu order, so a case can compare what a clear left behind.
QStringList Texts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *a : menu.actions())
        texts << a->text();
    return texts;
}

TEST(MenuItems, ClearMenuItemsClampsItsRange)
{
    EnsureTestApp();
    // Traced from the expectations: {2,-1} keeps a,b because a last of -1 runs to the end; {-5,1}
    // starts from 0 and keeps c,d; {1,99} stops at d and keeps a; {3,1} clears nothing.
    const struct {
        int first, last;
        QStringList left;
    } cases[] = {
        {2, -1, {"a", "b"}}, {-5, 1, {"c", "d"}}, {1, 99, {"a"}}, {0, -1, {}}, {3, 1, {"a", "b", "c", "d"}},
    };
    for (const auto &c : cases) {
        QMenu menu;
        for (const char *t : {"a", "b", "c", "d"})
            menu.addAction(QString::fromLatin1(t));
        // The sub-menu hangs on "c", so every range that takes "c" also takes an item that carries
        // a sub-menu.
        auto *sub = new QMenu(&menu);
        menu.actions()[2]->setMenu(sub);
        sub->addAction(QStringLiteral("inner"));
        ClearMenuItems(&menu, c.first, c.last);
        EXPECT_EQ(Texts(menu), c.left) << c.first << "," << c.last;
    }
}

TEST(MenuItems, AMissingTargetShowsGreyAndStaysSelectable)
{
    EnsureTestApp();
    TestDir dir;
    const QString there = dir.Write(QStringLiteral("there.txt"), "x");
    QMenu menu;
    auto *present = new TMyIconMenuItem(QStringLiteral("ある"), there, QIcon(), &menu);
    auto *missing = new TMyIconMenuItem(QStringLiteral("ない"), dir.Path(QStringLiteral("gone.txt")), QIcon(), &menu);
    menu.addAction(present);
    menu.addAction(missing);
    EXPECT_TRUE(present->TargetExists());
    EXPECT_FALSE(missing->TargetExists());
    EXPECT_TRUE(missing->isEnabled());
    int chosen = 0;
    QObject::connect(missing, &QAction::triggered, [&chosen] { ++chosen; });
    // The menu must be shown before its items have places; a child widget whose centre falls on an
    // item is taken as that item's row.
    menu.popup(QPoint(0, 0));
    QWidget *row = nullptr;
    for (QWidget *w : menu.findChildren<QWidget *>())
        if (menu.actionAt(w->geometry().center()) == missing)
            row = w;
    // The text of the missing one is drawn in the disabled colour, the present one's not.
    const auto inkOf = [](QWidget *w) {
        const QImage image = w->grab().toImage();
        QColor darkest = Qt::white;
        for (int y = 0; y < image.height(); ++y)
            for (int x = image.height(); x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < darkest.lightness())
                    darkest = image.pixelColor(x, y);
        return darkest;
    };
    QWidget *presentRow = nullptr;
    for (QWidget *w : menu.findChildren<QWidget *>())
        if (menu.actionAt(w->geometry().center()) == present)
            presentRow = w;
    ASSERT_TRUE(row && presentRow);
    // Lighter darkest ink on the missing row means its text is drawn greyer than the present
    // one's.
    EXPECT_GT(inkOf(row).lightness(), inkOf(presentRow).lightness());
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(menu.isVisible());
}

} // namespace
