/*
 * Runs the program's open, save and folder dialogs as Qt's non-native QFileDialog. Filter texts of
 * the form "description|patterns|…" become Qt name filters; the first filter can get a proxy model
 * with its own test; a caller's panel gets a row of its own; and a test hook set by
 * SetFileDialogHook receives every dialog once its event loop runs. Execute runs the dialog
 * modally and, only when accepted, stores the chosen paths, the 1-based filter index and, for
 * saves, the changed-extension flag. Calling Execute on an object whose dialog is already showing
 * returns false at once.
 */
#include "shellint/myfiledialogs.h"

#include "lists/fileutils.h"
#include "platform/codepage.h"
#include "platform/locale.h"
#include "platform/uihooks.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTimer>

namespace {

// The first filter of a dialog with a test of its own: folders and the files the test accepts.
class T_FirstFilterModel : public QSortFilterProxyModel {
public:
    // The filter test depends on the combo's index, which the proxy cannot see change on its own,
    // so each change of filter re-runs the filtering.
    T_FirstFilterModel(QFileDialog &dlg, std::function<bool(const QString &)> accepts)
        : QSortFilterProxyModel(&dlg), m_dialog(dlg), m_accepts(std::move(accepts))
    {
        if (auto *combo = dlg.findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
            QObject::connect(combo, &QComboBox::currentIndexChanged, this, [this] { invalidateFilter(); });
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        const auto *combo = m_dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        // Only the first filter (combo index 0) applies the test; a later filter, or a source
        // model or combo that was not found, lets every row through.
        if (!files || !combo || combo->currentIndex() > 0)
            return true;
        const QModelIndex index = files->index(row, 0, parent);
        // Folders always pass so that the user can still move between folders.
        return files->isDir(index) || m_accepts(files->filePath(index));
    }

private:
    QFileDialog &m_dialog;
    std::function<bool(const QString &)> m_accepts;
};


// A single hook is shared by every dialog; it starts empty, so no hook runs until a test sets one.
std::function<void(QFileDialog *)> &DialogHook()
{
    static std::function<void(QFileDialog *)> hook;
    return hook;
}

// Hands the dialog to the test hook once the dialog's own event loop runs.
void ArmHook(QFileDialog &dlg)
{
    // The hook is copied into the timer, so a later SetFileDialogHook does not change a call
    // already queued. A zero timer with the dialog as context fires inside exec's event loop and
    // is dropped if the dialog is destroyed first.
    if (std::function<void(QFileDialog *)> hook = DialogHook())
        QTimer::singleShot(0, &dlg, [hook, d = &dlg] { hook(d); });
}

QWidget *DialogParent(QWidget *owner)
{
    // Without an owner the dialog takes the active window, which may be null.
    return owner ? owner : QApplication::activeWindow();
}

// The folder without trailing "/" (the root stays "/") when it exists, else empty.
QString ExistingFolder(const QString &path)
{
    QString dir = path;
    // Example: "/music//" becomes "/music"; "/" stays "/".
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    return !dir.isEmpty() && DirectoryExists(dir) ? dir : QString();
}

// Centres the dialog on the work area of the screen under the mouse.
void CenterUnderCursor(QWidget &dlg)
{
    const QPoint cursor = QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(cursor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Run adds the panel guest before centring, so the layout must be activated for size() to
    // include the panel's row.
    if (dlg.layout())
        dlg.layout()->activate();  // the size with the panel's row
    const QRect area = screen->availableGeometry();
    // The dialog is moved, not resized. Example: an area of 1920×1040 at (0,0) and an 800×600
    // dialog give a top-left of (560,220).
    QRect r(QPoint(0, 0), dlg.size().boundedTo(area.size()));
    r.moveCenter(area.center());
    dlg.move(r.topLeft());
}

// Puts the caller's panel in a row of its own under the dialog's controls for one run, and gives
// it back to its parent afterwards (hidden, at its old place; its controls keep their states).
class T_PanelGuest {
public:
    // Without a panel or a grid layout the guest does nothing and its destructor returns at once.
    // The panel's parent, flags and geometry are saved for the restore, and the new row spans
    // every column.
    T_PanelGuest(QFileDialog &dlg, QWidget *panel)
    {
        auto *grid = qobject_cast<QGridLayout *>(dlg.layout());
        if (!panel || !grid)
            return;
        m_panel = panel;
        m_grid = grid;
        m_parent = panel->parentWidget();
        m_flags = panel->windowFlags();
        m_geometry = panel->geometry();
        grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
        panel->show();
    }
    ~T_PanelGuest()
    {
        if (!m_panel)
            return;
        // The QPointer members become null if their objects are deleted during the run, so a
        // deleted panel is skipped.
        m_grid->removeWidget(m_panel);
        m_panel->hide();
        m_panel->setParent(m_parent, m_flags);
        m_panel->setGeometry(m_geometry);
    }
    T_PanelGuest(const T_PanelGuest &) = delete;
    T_PanelGuest &operator=(const T_PanelGuest &) = delete;

private:
    QPointer<QWidget> m_panel;
    QPointer<QGridLayout> m_grid;
    QPointer<QWidget> m_parent;
    Qt::WindowFlags m_flags;
    QRect m_geometry;
};

// The folder dialog: a typed name must name a folder; with validation on, one that does not is
// refused with the program's message, else the folder shown is taken.
class T_MyFolderDialog : public QFileDialog {
public:
    T_MyFolderDialog(QWidget *parent, bool validate) : QFileDialog(parent), m_validate(validate) {}
    QString Chosen;

    // A typed name is resolved against the folder shown, and an absolute typed path stays as it
    // is. A name that is not an existing folder keeps the dialog open with validation on, else the
    // folder shown is taken instead.
    void accept() override
    {
        const auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        const QString typed = edit ? edit->text().trimmed() : QString();
        QString path;
        if (!typed.isEmpty()) {
            path = QDir(directory()).absoluteFilePath(typed);
            if (!DirectoryExists(path)) {
                if (m_validate) {
                    platform::ShowMessage(typed + QStringLiteral("\r無効なフォルダ名です"));
                    return;
                }
                path.clear();
            }
        }
        if (path.isEmpty())
            path = directory().absolutePath();
        // cleanPath drops a trailing "/" and resolves "..".
        Chosen = QDir::cleanPath(path);
        QDialog::accept();
    }

private:
    bool m_validate;
};

} // namespace

void SetFileDialogHook(std::function<void(QFileDialog *)> hook)
{
    DialogHook() = std::move(hook);
}

// Returns the 1-based number of the first pattern list with a pattern whose extension matches,
// ignoring case; with no match it returns the count of lists. Example: "Audio|*.mp3;*.wav|All|*.*"
// with ".wav" returns 1, and with ".ogg" it returns 2. An empty filter returns 0.
int FilterIndexForExt(QStringView filter, QStringView extension)
{
    const QString text = EnsureSuffix(filter.trimmed(), u"|");
    const QStringList parts = text.split(u'|');
    int lists = 0;
    // parts ends with the empty text after the last "|"; odd positions are pattern lists.
    for (qsizetype i = 1; i < parts.size() - 1; i += 2) {
        ++lists;
        const QStringList patterns = EnsureSuffix(parts[i], u";").split(u';');
        for (const QString &pattern : patterns) {
            if (pattern.isEmpty())
                continue;
            if (platform::CompareLocale(ExtractFileExt(pattern), extension, platform::IgnoreCase) == 0)
                return lists;
        }
    }
    return lists;
}

// Each description and pattern pair becomes "description (patterns)". A trailing description with
// no pattern list is dropped. Example: "Audio|*.mp3;*.wav|All|*.*" gives "Audio (*.mp3 *.wav)" and
// "All (*)".
QStringList FileDialogNameFilters(const QString &filter, bool filterUnicode)
{
    const QString text = filterUnicode ? DecodeString(platform::WideToAnsi(filter)) : filter;
    const QStringList parts = text.split(u'|');
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (QString pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            // "*.*" becomes "*" so that Qt also matches names without a dot.
            if (pattern == u"*.*")
                pattern = QStringLiteral("*");
            if (!pattern.isEmpty())
                patterns << pattern;
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        result << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return result;
}

// Examples with "mp3": "song" becomes "song.mp3" (not different), "song.wav" becomes
// "song.wav.mp3" (different), and "song.MP3" stays as it is.
QString AddDefaultExt(const QString &name, const QString &defaultExt, bool *extensionDifferent)
{
    bool different = false;
    QString result = name;
    if (!defaultExt.isEmpty()) {
        const QString dotExt = u'.' + defaultExt;
        const QString ext = ExtractFileExt(name);
        if (ext.isEmpty())
            result += dotExt;
        else if (ext.compare(dotExt, Qt::CaseInsensitive) != 0) {
            different = true;
            if (!name.endsWith(dotExt, Qt::CaseInsensitive))
                result += dotExt;
        }
    }
    if (extensionDifferent)
        *extensionDifferent = different;
    return result;
}

// ---- TMyOpenFileDialog ----

TMyOpenFileDialog::TMyOpenFileDialog(QWidget *owner) : Owner(owner) {}

TMyOpenFileDialog::~TMyOpenFileDialog() = default;

bool TMyOpenFileDialog::Execute()
{
    return Run(false);
}

bool TMySaveFileDialog::Execute()
{
    return Run(true);
}

// The name moves to the front of Files, or is inserted there, so Files[0] equals FileName without
// a duplicate entry.
void TMyOpenFileDialog::SetFileName(const QString &name)
{
    FileName = name;
    for (int i = 0; i < Files.Count(); ++i) {
        if (Files[i] == name) {
            Files.Move(i, 0);
            return;
        }
    }
    Files.Insert(0, name);
}

bool TMyOpenFileDialog::Run(bool save)
{
    // m_dialog is set only while exec runs.
    if (m_dialog)  // already shown (a command reached it again from inside its own run)
        return false;
    QFileDialog dlg(DialogParent(Owner));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    // The descriptions already list their patterns; Qt's copy of them stays out of sight.
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    // Qt asks about overwriting only for a save with ofOverwritePrompt.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !(save && Options.testFlag(ofOverwritePrompt)));
    dlg.setOption(QFileDialog::DontResolveSymlinks, Options.testFlag(ofNoDereferenceLinks));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save)
        dlg.setFileMode(QFileDialog::AnyFile);
    else if (Options.testFlag(ofAllowMultiSelect))
        dlg.setFileMode(QFileDialog::ExistingFiles);
    else
        dlg.setFileMode(Options.testFlag(ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (Options.testFlag(ofForceShowHidden))
        dlg.setFilter(dlg.filter() | QDir::Hidden);
    if (OptionsEx.testFlag(ofExNoPlacesBar)) {
        if (auto *sidebar = dlg.findChild<QWidget *>(QStringLiteral("sidebar")))
            sidebar->hide();
    }
    if (!Title.isEmpty())
        dlg.setWindowTitle(Title);

    const QStringList filters = FileDialogNameFilters(Filter, FilterUnicode);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // FilterIndex is 1-based and clamped: 0 or less picks the first filter, and 5 of three
        // filters picks the third.
        dlg.selectNameFilter(filters.at(qBound(0, FilterIndex - 1, int(filters.size()) - 1)));
    }
    if (FirstFilterAccepts)
        dlg.setProxyModel(new T_FirstFilterModel(dlg, FirstFilterAccepts));
    QString ext = DefaultExt;
    // Qt's default suffix takes no dot, and AddDefaultExt adds its own, so ".mp3" becomes "mp3".
    while (ext.startsWith(u'.'))
        ext.remove(0, 1);
    dlg.setDefaultSuffix(ext);

    const QString dir = ExistingFolder(InitialDir);
    if (!dir.isEmpty())
        dlg.setDirectory(dir);
    // A save preselects only the name part, so the folder comes from InitialDir; an open
    // preselects the path only when the file exists.
    if (save) {
        if (!FileName.isEmpty())
            dlg.selectFile(ExtractFileName(FileName));
    } else if (FileExists(FileName)) {
        dlg.selectFile(FileName);
    }

    // The guest lives to the end of Run, so the panel stays in the dialog while the results are
    // read.
    T_PanelGuest guest(dlg, CustomBasePanel);
    if (PosCenter)
        CenterUnderCursor(dlg);
    ArmHook(dlg);
    m_dialog = &dlg;
    const int answer = dlg.exec();
    m_dialog = nullptr;
    const QStringList chosen = dlg.selectedFiles();
    if (answer != QDialog::Accepted || chosen.isEmpty())
        return false;

    if (!filters.isEmpty()) {
        const auto *combo = dlg.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        // The combo's index is used first; if no filter is found (-1), FilterIndex keeps its
        // value.
        const int index = combo ? combo->currentIndex() : int(filters.indexOf(dlg.selectedNameFilter()));
        if (index >= 0)
            FilterIndex = index + 1;
    }
    // The lists are cleared only on acceptance; a cancel keeps the previous results.
    Files.Clear();
    if (save) {
        bool different = false;
        FileName = AddDefaultExt(QDir::cleanPath(chosen.first()), ext, &different);
        // The flag is set or cleared on every accepted save.
        Options.setFlag(ofExtensionDifferent, different);
        Files.Add(FileName);
    } else {
        for (const QString &path : chosen)
            Files.Add(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
        FileName = Files[0];
    }
    return true;
}

// ---- TMyOpenFolderDialog ----

TMyOpenFolderDialog::TMyOpenFolderDialog(QWidget *owner) : Owner(owner) {}

TMyOpenFolderDialog::~TMyOpenFolderDialog() = default;

QString TMyOpenFolderDialog::FolderName() const
{
    return Folders.Count() > 0 ? Folders[0] : QString();
}

bool TMyOpenFolderDialog::Execute()
{
    if (m_dialog)
        return false;
    T_MyFolderDialog dlg(DialogParent(Owner), Options.testFlag(bfValidate));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, !Options.testFlag(bfBrowseIncludeFiles));
    dlg.setOption(QFileDialog::ReadOnly, Options.testFlag(bfNoNewFolderButton));
    if (!Title.isEmpty())
        dlg.setWindowTitle(Title);
    const QString dir = ExistingFolder(InitialDir);
    if (!dir.isEmpty())
        dlg.setDirectory(dir);

    ArmHook(dlg);
    m_dialog = &dlg;
    const int answer = dlg.exec();
    m_dialog = nullptr;
    if (answer != QDialog::Accepted || dlg.Chosen.isEmpty())
        return false;
    Folders.Clear();
    // The folder is stored with a trailing "/": "/music" becomes "/music/".
    Folders.Add(EnsureSuffix(dlg.Chosen, u"/"));
    return true;
}
