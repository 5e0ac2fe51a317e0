#pragma once
// TMySearchList: the web search sites of a process (user-interface thread, Qt Core only).
//
// A site is a title for the menus ("&" marks the accelerator) and two parts of an address, the
// text searched for going between them. Every window of the process shares one list, SearchList();
// the player keeps it in the settings file (searchsettings.h) and hands it to the other processes
// whenever it changes, as the value of a SEARCHLIST_CHANGE word.
//
// Text form of the list (the messages carry it): one line per site, title, prefix and suffix
// separated by tabs, each with its double quotes doubled; lines joined by CR LF.
//
// Message value: the text form in the escaped narrow form (EncodeString), then form-URL-encoded:
// A-Z a-z 0-9 and ! $ ' ( ) * - . @ _ stay, a blank becomes "+", every other byte "%" and two
// lower-case hexadecimal digits. So the value holds neither blanks nor quotes.

#include "lists/mywstrings.h"

#include <QObject>
#include <QString>
#include <QStringView>

class TMyParamOption;

class TMySearchList : public QObject {
    Q_OBJECT
public:
    // Filled with the default sites.
    explicit TMySearchList(QObject *parent = nullptr);
    ~TMySearchList() override;

    TMyWStrings Titles;
    TMyWStrings Prefixes;  // "URL 1": before the search text
    TMyWStrings Suffixes;  // "URL 2": after it, usually empty

    int Count() const { return Titles.Count(); }
    // Empty for an index out of range.
    QString Title(int index) const;
    QString Prefix(int index) const;
    QString Suffix(int index) const;
    // Out of range changes nothing. Tabs and line breaks in a field become blanks (they would
    // split the site in the settings file and in the text form).
    void SetTitle(int index, const QString &title);
    void SetPrefix(int index, const QString &prefix);
    void SetSuffix(int index, const QString &suffix);

    // The current site; -1 when the list is empty. Setting it is no change of the list (no
    // change events); an index out of range is not taken.
    int CurrentIndex() const { return m_current; }
    void SetCurrentIndex(int index);

    // A site added to an empty list becomes the current one.
    void Add(const QString &title, const QString &prefix, const QString &suffix);
    // index clamped to 0..Count.
    void Insert(int index, const QString &title, const QString &prefix, const QString &suffix);
    // The current index stays the same number.
    void Move(int from, int to);
    // Deleting the current site makes the first one current; deleting one before it keeps the
    // same site current.
    void Delete(int index);
    void Clear();
    // The six default sites, the first one current.
    void ResetToDefaults();

    // While the depth is above 0 no change events are raised.
    void BeginUpdate();
    void EndUpdate();
    // Raise changing() and changed() (not inside an update bracket): around a change made of
    // several steps inside a bracket.
    void Changing();
    void Changed();

    QString SaveToText() const;
    // Replaces the list by the text form's sites (quotes undoubled). The current index stays when
    // it is still in range (else the first site). A text that gives the list it already holds
    // changes nothing, so two players echoing the list to each other stop after one round.
    void LoadFromText(QStringView text);

    // The address of a search: prefix, text and suffix as they are (no quoting, no encoding).
    // Empty for an index out of range.
    QString SearchAddress(const QString &text, int index) const;
    // Opens the address of the search on site index with the desktop's browser; unless
    // keepCurrent (Shift held), that site becomes the current one. Nothing for an index out of
    // range. True when the address was handed to the desktop.
    bool Search(const QString &text, int index, bool keepCurrent);
    bool SearchCurrent(const QString &text) { return Search(text, m_current, true); }

Q_SIGNALS:
    // OnChanging and OnChange: before and after every change (not inside an update bracket).
    void changing();
    void changed();
    // The current site changed.
    void currentIndexChanged(int index);

private:
    void SetField(TMyWStrings &list, int index, const QString &text);

    int m_current = -1;
    int m_updates = 0;
};

// The list of this process, made with the default sites on first use.
TMySearchList &SearchList();

// The value of a SEARCHLIST_CHANGE word for a text form, and back. Decoding takes malformed
// escapes ("%" not followed by two hexadecimal digits) as they stand.
QString SearchListMessageValue(QStringView textForm);
QString SearchListFromMessageValue(QStringView value);

// The decoder of the two words the windows send each other about the list: SEARCHLIST_CHANGE
// replaces the list (LoadFromText), SEARCHINDEX sets the current site. True when the option was
// one of them.
bool HandleSearchListWord(const TMyParamOption &option, TMySearchList &list);
