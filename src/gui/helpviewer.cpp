#include "gui/helpviewer.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "gui/skinstyle.h"

namespace {
const QRegularExpression& LinkPattern() {
  // Group 1 is the ID, group 2 the optional text: "[[3|Setup]]" gives "3" and "Setup", while
  // "[[3]]" leaves group 2 empty. The pattern is built once, on first use.
  static const QRegularExpression pattern(QStringLiteral("\\[\\[([^\\]|]+)(?:\\|([^\\]]*))?\\]\\]"));
  return pattern;
}
}  // namespace

HelpDocument HelpDocument::Parse(const QString& text) {
  HelpDocument doc;
  // "\r\n" comes first in the pattern, so that a Windows line end counts as one break and not as
  // two.
  const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  for (const QString& raw : lines) {
    if (raw.startsWith(QChar('#'))) continue;
    if (raw.startsWith(QStringLiteral("@page "))) {
      const QString rest = raw.mid(6).trimmed();
      const int blank = rest.indexOf(QChar(' '));
      HelpPage page;
      // "@page 2 Reading a chip" gives the ID "2" and the title "Reading a chip"; with no blank
      // after the ID, the ID is the title too.
      page.id = blank < 0 ? rest : rest.left(blank);
      page.title = blank < 0 ? rest : rest.mid(blank + 1).trimmed();
      doc.pages.push_back(page);
      continue;
    }
    // Text ahead of the first page has no page to go to and is dropped.
    if (!doc.pages.empty()) doc.pages.back().lines << raw;
  }
  return doc;
}

// Of several pages with one ID the first is found. The pointer goes into the pages vector, so it
// does not survive a new document being assigned.
const HelpPage* HelpDocument::Find(const QString& id) const {
  for (const HelpPage& page : pages)
    if (page.id == id) return &page;
  return nullptr;
}

QString HelpDocument::TopicId(int topic) {
  return topic <= 0 ? QStringLiteral("contents") : QString::number(topic);
}

// Copies the text piece by piece: what lies between two links is escaped, each link becomes an
// anchor, and `at` marks the end of the part already written. The escaping keeps characters such
// as "<" in the help text from being read as HTML.
QString HelpDocument::Inline(const QString& text) const {
  QString out;
  int at = 0;
  auto it = LinkPattern().globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    out += text.mid(at, m.capturedStart() - at).toHtmlEscaped();
    const QString id = m.captured(1).trimmed();
    QString label = m.captured(2);
    // No text, or an empty one as in "[[3|]]", shows the target's title, or the bare ID when there
    // is no such page.
    if (label.isEmpty()) {
      const HelpPage* target = Find(id);
      label = target ? target->title : id;
    }
    // Both values go in with one arg call, so a "%2" inside the ID is not taken for a place
    // marker.
    out += QStringLiteral("<a href=\"help:%1\">%2</a>").arg(id.toHtmlEscaped(), label.toHtmlEscaped());
    at = m.capturedEnd();
  }
  out += text.mid(at).toHtmlEscaped();
  return out;
}

// Goes through the page line by line, gathering paragraph text until something ends it. At most
// one of an open paragraph and an open list exists at a time, because starting either one closes
// the other. An unknown ID shows the contents page.
QString HelpDocument::Html(const QString& id) const {
  const HelpPage* page = Find(id);
  if (!page) page = Find(QStringLiteral("contents"));
  if (!page) return QStringLiteral("<p>This help file has no pages.</p>");
  QString html = QStringLiteral("<h2>%1</h2>").arg(page->title.toHtmlEscaped());
  QString paragraph;
  bool inList = false;
  auto flush = [&] {
    if (!paragraph.isEmpty()) html += QStringLiteral("<p>") + Inline(paragraph.trimmed()) + QStringLiteral("</p>");
    paragraph.clear();
  };
  auto closeList = [&] {
    if (inList) html += QStringLiteral("</ul>");
    inList = false;
  };
  for (const QString& line : page->lines) {
    if (line.trimmed().isEmpty()) {
      flush();
      closeList();
    } else if (line.startsWith(QStringLiteral("== "))) {
      flush();
      closeList();
      html += QStringLiteral("<h3>") + Inline(line.mid(3).trimmed()) + QStringLiteral("</h3>");
    } else if (line.startsWith(QStringLiteral("- "))) {
      flush();
      if (!inList) html += QStringLiteral("<ul>");
      inList = true;
      html += QStringLiteral("<li>") + Inline(line.mid(2).trimmed()) + QStringLiteral("</li>");
    } else if (inList && line.startsWith(QStringLiteral("  "))) {
      // a list item that goes on over several lines
      html.chop(5);
      // The five characters cut off are the closing tag of the list item. While inList is set,
      // html always ends with that tag.
      html += QChar(' ') + Inline(line.trimmed()) + QStringLiteral("</li>");
    } else {
      closeList();
      paragraph += line + QChar(' ');
    }
  }
  // The last paragraph or list may have no empty line after it, so it is closed here.
  flush();
  closeList();
  if (page->id != QLatin1String("contents") && Find(QStringLiteral("contents")))
    html += QStringLiteral("<hr><p><a href=\"help:contents\">Contents</a></p>");
  return html;
}

// Gives the IDs in text order, repeats included, whether or not such a page exists. Unlike Html,
// an unknown page gives an empty list and not the contents page.
QStringList HelpDocument::LinksOf(const QString& id) const {
  QStringList out;
  const HelpPage* page = Find(id);
  if (!page) return out;
  for (const QString& line : page->lines) {
    auto it = LinkPattern().globalMatch(line);
    while (it.hasNext()) out << it.next().captured(1).trimmed();
  }
  return out;
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
  if (name.scheme() == QLatin1String("help")) return document.Html(name.path());
  return QTextBrowser::loadResource(type, name);
}

HelpViewer::HelpViewer() {
  setWindowTitle(tr("Korvanta Help"));
  resize(600, 480);
  browser = new HelpBrowser(this);
  browser->setOpenExternalLinks(false);
  auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
  auto* back = new QPushButton(QStringLiteral("&Back"), this);
  auto* forward = new QPushButton(QStringLiteral("&Forward"), this);
  auto* closeButton = new QPushButton(QStringLiteral("Close"), this);
  back->setEnabled(false);
  forward->setEnabled(false);
  connect(contents, &QPushButton::clicked, this, [this] { browser->setSource(QUrl(QStringLiteral("help:contents"))); });
  connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
  connect(forward, &QPushButton::clicked, browser, &QTextBrowser::forward);
  connect(browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  connect(browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
  connect(browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
    const HelpPage* page = browser->document.Find(url.path());
    // The contents page is called "Korvanta Help" itself: its name once, not twice.
    const QString title = tr("Korvanta Help");
    const bool contents = !page || page->title == QLatin1String("Korvanta Help");
    setWindowTitle(contents ? title : title + QStringLiteral(" - ") + page->title);
  });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(contents);
  buttons->addWidget(back);
  buttons->addWidget(forward);
  buttons->addStretch();
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(browser);
  browser->setFont(PixelFont("MS Sans Serif", 13));
}

void HelpViewer::Open(const QString& file, int topic) {
  QFile in(file);
  if (in.open(QIODevice::ReadOnly)) {
    browser->document = HelpDocument::Parse(QString::fromUtf8(in.readAll()));
  } else {
    // The failure message is itself written as a help text, so it is shown by the same path as a
    // real file.
    browser->document = HelpDocument::Parse(QStringLiteral("@page contents Korvanta Help\nThe help file ") + file +
                                            QStringLiteral(" could not be opened."));
  }
  loadedFile = file;
  // The history belongs to the document just replaced.
  browser->clearHistory();
  QString id = HelpDocument::TopicId(topic);
  if (!browser->document.Find(id)) id = QStringLiteral("contents");
  browser->setSource(QUrl(QStringLiteral("help:") + id));
  // setSource does not load a URL again that is already shown, so without this the old document's
  // page would stay when the ID is the same.
  browser->reload();
  show();
  raise();
  activateWindow();
}

QString HelpViewer::CurrentPage() const { return browser->source().path(); }
