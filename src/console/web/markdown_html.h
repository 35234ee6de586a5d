// A small Markdown reader for the console's help page: the subset the
// project's documentation uses (headings, paragraphs, lists, fenced code,
// block quotes, pipe tables, inline code, bold and links), rendered as HTML
// with every text escaped. Links to another document ("logging.md",
// "logging.md#rotation") become links inside the help page.
//
// Pure functions; any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "console/web/embedded_files.h"

namespace tovrik {

// `text` with &, <, > and " escaped.
std::string HtmlEscape(std::string_view text);

// The anchor of a heading: lower case letters and digits, other runs as
// one "-" ("Where the configuration file is" -> "where-the-configuration-file-is").
std::string HeadingSlug(std::string_view heading);

// The HTML of markdown `text` of document `doc` (its file name without
// ".md"); heading anchors are "doc-<doc>-<slug>", the document's own anchor
// "doc-<doc>".
std::string MarkdownToHtml(std::string_view text, std::string_view doc);

// The whole help page: a contents list and every document, the operator's
// ones (running, console, configuration, logging, clients) first.
std::string HelpPageHtml(std::span<const EmbeddedFile> docs);

}  // namespace tovrik
