#include "console/web/markdown_html.h"

#include <gtest/gtest.h>

namespace tovrik {
namespace {

TEST(MarkdownHtmlTest, Blocks) {
  struct Case {
    const char* name;
    const char* markdown;
    const char* html;
  } cases[] = {
      {"Heading", "## Where it is\n", "<h2 id=\"doc-run-where-it-is\">Where it is</h2>\n"},
      {"Paragraph", "one\ntwo\n\nthree\n", "<p>one two</p>\n<p>three</p>\n"},
      {"List", "- a\n- b\n  more\n", "<ul>\n<li>a</li>\n<li>b more</li>\n</ul>\n"},
      {"OrderedList", "1. a\n2. b\n", "<ol>\n<li>a</li>\n<li>b</li>\n</ol>\n"},
      {"Code", "```\n<x> & y\n```\n", "<pre><code>&lt;x&gt; &amp; y\n</code></pre>\n"},
      {"Quote", "> said\n> so\n", "<blockquote><p>said so</p></blockquote>\n"},
      {"Table", "| Key | Value |\n|---|---|\n| `a\\|b` | x |\n",
       "<table>\n<thead><tr><th>Key</th><th>Value</th></tr></thead>\n<tbody>\n"
       "<tr><td><code>a|b</code></td><td>x</td></tr>\n</tbody>\n</table>\n"},
      {"ParagraphThenList", "text\n- item\n", "<p>text</p>\n<ul>\n<li>item</li>\n</ul>\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.html, MarkdownToHtml(c.markdown, "run")) << c.name;
  }
}

// The setup pages link each key to its row of the reference.
TEST(MarkdownHtmlTest, RowsNamingOneKeyCarryTheKeysAnchorInTheirChapter) {
  const char* markdown =
      "## `[GLOBAL]` keys\n| Key | Value |\n|---|---|\n| `TimeOut` | a |\n"
      "## Account keys\n| Key | Value |\n|---|---|\n| `TimeOut` | b |\n| `Access<n>` | c |\n"
      "| `a b` | d |\n| plain | e |\n";
  std::string html = MarkdownToHtml(markdown, "configuration");
  for (const char* row : {"<tr id=\"doc-configuration-global-keys-timeout\"><td><code>TimeOut",
                          "<tr id=\"doc-configuration-account-keys-timeout\"><td><code>TimeOut",
                          "<tr id=\"doc-configuration-account-keys-access-n\"><td><code>Access",
                          "<tr><td><code>a b", "<tr><td>plain"})
    EXPECT_NE(html.find(row), std::string::npos) << row << "\n" << html;
}

TEST(MarkdownHtmlTest, InlineMarkupAndEscaping) {
  EXPECT_EQ("<p><strong>bold</strong> <code>&lt;b&gt;</code> a &lt; b &amp; &quot;c&quot;</p>\n",
            MarkdownToHtml("**bold** `<b>` a < b & \"c\"", "d"));
  EXPECT_EQ("<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>\n",
            MarkdownToHtml("<script>alert(1)</script>", "d"));
}

TEST(MarkdownHtmlTest, LinksToOtherDocumentsStayInThePage) {
  struct Case {
    const char* link;
    const char* href;
  } cases[] = {
      {"[log](logging.md)", "#doc-logging"},
      {"[rot](logging.md#rotation)", "#doc-logging-rotation"},
      {"[here](#signals)", "#doc-running-signals"},
      {"[site](https://example.org/x)", "https://example.org/x"},
      {"[src](../src/main.cc)", "#doc-running"},
      {"[bad](javascript:alert(1))", "#doc-running"},
  };
  for (const Case& c : cases) {
    std::string html = MarkdownToHtml(c.link, "running");
    EXPECT_NE(std::string::npos, html.find(std::string("href=\"") + c.href + "\"")) << html;
  }
}

TEST(MarkdownHtmlTest, HelpPagePutsTheOperatorDocumentsFirst) {
  const EmbeddedFile docs[] = {
      {"architecture.md", "text/markdown", "# Architecture\n"},
      {"logging.md", "text/markdown", "# Logging\n"},
      {"running.md", "text/markdown", "# Running Tovrik\n"},
  };
  std::string page = HelpPageHtml(docs);
  size_t running = page.find("<section id=\"doc-running\">");
  size_t logging = page.find("<section id=\"doc-logging\">");
  size_t architecture = page.find("<section id=\"doc-architecture\">");
  ASSERT_NE(std::string::npos, architecture);
  EXPECT_LT(running, logging);
  EXPECT_LT(logging, architecture);
  EXPECT_NE(std::string::npos, page.find("<a href=\"#doc-running\">Running Tovrik</a>"));
}

TEST(MarkdownHtmlTest, TheBuiltInHelpHoldsTheDocumentation) {
  const EmbeddedFile* running = FindEmbeddedFile(HelpDocuments(), "running.md");
  ASSERT_NE(nullptr, running);
  EXPECT_NE(std::string::npos, HelpPageHtml(HelpDocuments()).find("Running Tovrik"));
}

}  // namespace
}  // namespace tovrik
