// The program's help: the help document (pages with links between them) and the window
// that shows it.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QWidget>
#include <vector>

// The help document. Its text format, one line at a time:
//   "#..."            a comment
//   "@page ID Title"  starts a page; ID "contents" is the contents page, 1 to 7 the topics
//   "== Heading"      a heading inside the page
//   "- item"          an item of a list
//   an empty line     ends a paragraph
// Any text may hold links to other pages: "[[ID]]" (shown with that page's title) or
// "[[ID|text]]".
struct HelpPage {
  QString id;
  QString title;
  QStringList lines;
};

class HelpDocument {
public:
  static HelpDocument Parse(const QString& text);
  const HelpPage* Find(const QString& id) const;
  // The page of a help topic: 0 is the contents page.
  static QString TopicId(int topic);
  // The page as HTML; links point to "help:ID".
  QString Html(const QString& id) const;
  // The IDs of all pages the links of a page point to.
  QStringList LinksOf(const QString& id) const;
  const std::vector<HelpPage>& Pages() const { return pages; }

private:
  QString Inline(const QString& text) const;
  std::vector<HelpPage> pages;
};

class HelpBrowser : public QTextBrowser {
  Q_OBJECT
public:
  explicit HelpBrowser(QWidget* parent = nullptr) : QTextBrowser(parent) {}
  HelpDocument document;
  QVariant loadResource(int type, const QUrl& name) override;
};

class HelpViewer : public QWidget {
  Q_OBJECT
public:
  HelpViewer();
  // Opens the help file at a topic's page (0: contents) and brings the window up.
  void Open(const QString& file, int topic);
  QString CurrentPage() const;
  HelpBrowser* Browser() const { return browser; }

private:
  HelpBrowser* browser;
  QString loadedFile;
};
