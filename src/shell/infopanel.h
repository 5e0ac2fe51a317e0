#pragma once
// TMyInfoPanel: the player window's information panel "pnlInfo" (user-interface thread): a
// caption and a value label per row for the file name, the title, the artist, the album and the
// file's particulars, and what fills and clears them.

#include <QWidget>

class QLabel;
struct TMyShownTags;

class TMyInfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit TMyInfoPanel(QWidget *parent = nullptr);

    // The entry's shown name and tags; the file's particulars stay as they are.
    void ShowEntry(const QString &shownName, const TMyShownTags &tags);
    // The file's particulars (size, length, date, picture); unchanged text is not set again.
    void ShowFileInfo(const QString &text);
    void ClearFileInfo();
    // Every value label empty.
    void Clear();

    // The value labels (objectName = the component name).
    QLabel *Label_FileName = nullptr;
    QLabel *Label_Title = nullptr;
    QLabel *Label_Artist = nullptr;
    QLabel *Label_Album = nullptr;
    QLabel *Label_FileInfo = nullptr;
};
