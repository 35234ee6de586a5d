#include "console/web/markdown_html.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "util/trim.h"

namespace tovrik {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

std::string_view Trim(std::string_view text) {
  return TrimAny(text, " \t\r");
}

std::string DocName(std::string_view path) {
  if (path.size() > 3 && path.substr(path.size() - 3) == ".md") path.remove_suffix(3);
  size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  return std::string(path);
}

// Where a link of document `doc` points inside the help page.
std::string LinkTarget(std::string_view url, std::string_view doc) {
  if (StartsWith(url, "http://") || StartsWith(url, "https://") || StartsWith(url, "mailto:")) {
    return std::string(url);
  }
  if (StartsWith(url, "#")) return "#doc-" + std::string(doc) + "-" + std::string(url.substr(1));
  size_t hash = url.find('#');
  std::string_view file = url.substr(0, hash);
  if (file.size() > 3 && file.substr(file.size() - 3) == ".md") {
    std::string target = "#doc-" + DocName(file);
    if (hash != std::string_view::npos) target += "-" + std::string(url.substr(hash + 1));
    return target;
  }
  // Other files of the source tree are not part of the page.
  return "#doc-" + std::string(doc);
}

std::string Inline(std::string_view text, std::string_view doc) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size() && std::ispunct(static_cast<unsigned char>(text[i + 1]))) {
      out += HtmlEscape(text.substr(i + 1, 1));
      i += 2;
      continue;
    }
    if (c == '`') {
      size_t end = text.find('`', i + 1);
      if (end != std::string_view::npos) {
        out += "<code>" + HtmlEscape(text.substr(i + 1, end - i - 1)) + "</code>";
        i = end + 1;
        continue;
      }
    }
    if (c == '*' && i + 1 < text.size() && text[i + 1] == '*') {
      size_t end = text.find("**", i + 2);
      if (end != std::string_view::npos) {
        out += "<strong>" + Inline(text.substr(i + 2, end - i - 2), doc) + "</strong>";
        i = end + 2;
        continue;
      }
    }
    if (c == '[') {
      size_t close = text.find("](", i + 1);
      size_t end = close == std::string_view::npos ? close : text.find(')', close + 2);
      if (end != std::string_view::npos) {
        std::string_view label = text.substr(i + 1, close - i - 1);
        std::string_view url = text.substr(close + 2, end - close - 2);
        out +=
            "<a href=\"" + HtmlEscape(LinkTarget(url, doc)) + "\">" + Inline(label, doc) + "</a>";
        i = end + 1;
        continue;
      }
    }
    out += HtmlEscape(text.substr(i, 1));
    ++i;
  }
  return out;
}

// Cells of a table row "| a | b |"; "\|" stays inside a cell.
std::vector<std::string> TableCells(std::string_view row) {
  row = Trim(row);
  if (StartsWith(row, "|")) row.remove_prefix(1);
  if (!row.empty() && row.back() == '|' && (row.size() < 2 || row[row.size() - 2] != '\\')) {
    row.remove_suffix(1);
  }
  std::vector<std::string> cells;
  std::string cell;
  for (size_t i = 0; i < row.size(); ++i) {
    if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
      cell += '|';  // also inside code spans, as tables write it
      ++i;
    } else if (row[i] == '|') {
      cells.push_back(std::string(Trim(cell)));
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  cells.push_back(std::string(Trim(cell)));
  return cells;
}

bool IsTableSeparator(std::string_view line) {
  line = Trim(line);
  return StartsWith(line, "|") && line.find_first_not_of("|-: ") == std::string_view::npos;
}

bool IsListItem(std::string_view line, bool* ordered, std::string_view* rest) {
  std::string_view t = TrimLeft(line);
  if (t.size() >= 2 && (t[0] == '-' || t[0] == '*') && t[1] == ' ') {
    *ordered = false;
    *rest = t.substr(2);
    return true;
  }
  size_t digits = 0;
  while (digits < t.size() && std::isdigit(static_cast<unsigned char>(t[digits]))) ++digits;
  if (digits > 0 && digits + 1 < t.size() && t[digits] == '.' && t[digits + 1] == ' ') {
    *ordered = true;
    *rest = t.substr(digits + 2);
    return true;
  }
  return false;
}

int HeadingLevel(std::string_view line) {
  int level = 0;
  while (level < static_cast<int>(line.size()) && line[level] == '#') ++level;
  if (level == 0 || level > 6 || level >= static_cast<int>(line.size()) || line[level] != ' ') {
    return 0;
  }
  return level;
}

class Renderer {
 public:
  Renderer(std::string_view text, std::string_view doc) : doc_(doc) {
    while (!text.empty()) {
      size_t end = text.find('\n');
      lines_.push_back(text.substr(0, end));
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
  }

  std::string Run() {
    while (next_ < lines_.size()) Block();
    return out_;
  }

 private:
  void Block() {
    std::string_view line = lines_[next_];
    bool ordered = false;
    std::string_view rest;
    if (Trim(line).empty()) {
      ++next_;
    } else if (StartsWith(TrimLeft(line), "```")) {
      Code();
    } else if (int level = HeadingLevel(line)) {
      Heading(level, Trim(line.substr(level + 1)));
    } else if (StartsWith(Trim(line), "|") && next_ + 1 < lines_.size() &&
               IsTableSeparator(lines_[next_ + 1])) {
      Table();
    } else if (IsListItem(line, &ordered, &rest)) {
      List(ordered);
    } else if (StartsWith(TrimLeft(line), ">")) {
      Quote();
    } else {
      Paragraph();
    }
  }

  void Heading(int level, std::string_view text) {
    std::string tag = "h" + std::to_string(level);
    if (level == 2) chapter_ = HeadingSlug(text);
    out_ += "<" + tag + " id=\"doc-" + std::string(doc_) + "-" + HeadingSlug(text) + "\">" +
            Inline(text, doc_) + "</" + tag + ">\n";
    ++next_;
  }

  void Code() {
    ++next_;
    out_ += "<pre><code>";
    while (next_ < lines_.size() && !StartsWith(TrimLeft(lines_[next_]), "```")) {
      out_ += HtmlEscape(lines_[next_]) + "\n";
      ++next_;
    }
    ++next_;  // the closing fence
    out_ += "</code></pre>\n";
  }

  void Table() {
    out_ += "<table>\n<thead><tr>";
    for (const std::string& cell : TableCells(lines_[next_])) {
      out_ += "<th>" + Inline(cell, doc_) + "</th>";
    }
    out_ += "</tr></thead>\n<tbody>\n";
    next_ += 2;
    while (next_ < lines_.size() && StartsWith(Trim(lines_[next_]), "|")) {
      std::vector<std::string> cells = TableCells(lines_[next_]);
      out_ += "<tr" + KeyRowId(cells) + ">";
      for (const std::string& cell : cells) {
        out_ += "<td>" + Inline(cell, doc_) + "</td>";
      }
      out_ += "</tr>\n";
      ++next_;
    }
    out_ += "</tbody>\n</table>\n";
  }

  void List(bool ordered) {
    const char* tag = ordered ? "ol" : "ul";
    out_ += std::string("<") + tag + ">\n";
    bool item_ordered = false;
    std::string_view rest;
    while (next_ < lines_.size() && IsListItem(lines_[next_], &item_ordered, &rest) &&
           item_ordered == ordered) {
      std::string item(rest);
      ++next_;
      // Continuation lines are indented and belong to the item.
      while (next_ < lines_.size() && !Trim(lines_[next_]).empty() &&
             (lines_[next_][0] == ' ' || lines_[next_][0] == '\t') &&
             !IsListItem(lines_[next_], &item_ordered, &rest)) {
        item += " " + std::string(Trim(lines_[next_]));
        ++next_;
      }
      out_ += "<li>" + Inline(item, doc_) + "</li>\n";
    }
    out_ += std::string("</") + tag + ">\n";
  }

  void Quote() {
    std::string text;
    while (next_ < lines_.size() && StartsWith(TrimLeft(lines_[next_]), ">")) {
      std::string_view line = TrimLeft(lines_[next_]).substr(1);
      text += std::string(Trim(line)) + " ";
      ++next_;
    }
    out_ += "<blockquote><p>" + Inline(Trim(text), doc_) + "</p></blockquote>\n";
  }

  void Paragraph() {
    std::string text;
    bool ordered = false;
    std::string_view rest;
    while (next_ < lines_.size() && !Trim(lines_[next_]).empty() && !HeadingLevel(lines_[next_]) &&
           !StartsWith(TrimLeft(lines_[next_]), "```") &&
           !(text.size() > 0 && IsListItem(lines_[next_], &ordered, &rest)) &&
           !(text.size() > 0 && StartsWith(Trim(lines_[next_]), "|"))) {
      text += std::string(Trim(lines_[next_])) + " ";
      ++next_;
    }
    out_ += "<p>" + Inline(Trim(text), doc_) + "</p>\n";
  }

  // A row whose first cell is one key name in backticks (`TimeOut`,
  // `Access<n>`) gets the anchor "doc-<doc>-<chapter>-<key slug>", so that
  // a page can link to the entry of one key; the chapter (the last second
  // level heading) tells apart keys of the same name in different sections.
  std::string KeyRowId(const std::vector<std::string>& cells) const {
    if (cells.empty()) return {};
    std::string_view first = Trim(cells.front());
    if (first.size() < 3 || first.front() != '`' || first.back() != '`') return {};
    std::string_view key = first.substr(1, first.size() - 2);
    for (char c : key) {
      bool name = std::isalnum(static_cast<unsigned char>(c)) || c == '<' || c == '>' || c == '-';
      if (!name) return {};
    }
    std::string id = "doc-" + std::string(doc_) + "-";
    if (!chapter_.empty()) id += chapter_ + "-";
    return " id=\"" + id + HeadingSlug(key) + "\"";
  }

  std::string_view doc_;
  std::string chapter_;
  std::vector<std::string_view> lines_;
  size_t next_ = 0;
  std::string out_;
};

std::string DocTitle(std::string_view text, const std::string& fallback) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (StartsWith(line, "# ")) return std::string(Trim(line.substr(2)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return fallback;
}

constexpr std::string_view kOperatorDocs[] = {"running", "console", "configuration", "logging",
                                              "clients"};

size_t DocRank(const std::string& name) {
  auto it = std::find(std::begin(kOperatorDocs), std::end(kOperatorDocs), name);
  return static_cast<size_t>(it - std::begin(kOperatorDocs));
}

constexpr std::string_view kPageHead =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>Tovrik Help</title>\n<style>\n"
    "body{font-family:system-ui,sans-serif;margin:0 auto;max-width:60rem;padding:1rem;"
    "line-height:1.45}\n"
    "code,pre{font-family:ui-monospace,monospace;font-size:.92em}\n"
    "pre{background:#f4f4f4;padding:.6rem;overflow-x:auto}\n"
    "table{border-collapse:collapse;margin:.6rem 0;display:block;overflow-x:auto}\n"
    "th,td{border:1px solid #ccc;padding:.25rem .45rem;text-align:left;vertical-align:top}\n"
    "section{border-top:2px solid #ddd;margin-top:2rem}\n"
    "</style>\n</head>\n<body>\n<h1>Tovrik Help</h1>\n";

}  // namespace

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string HeadingSlug(std::string_view heading) {
  std::string slug;
  bool dash = false;
  for (char c : heading) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      if (dash && !slug.empty()) slug += '-';
      slug += static_cast<char>(std::tolower(u));
      dash = false;
    } else {
      dash = true;
    }
  }
  return slug;
}

std::string MarkdownToHtml(std::string_view text, std::string_view doc) {
  return Renderer(text, doc).Run();
}

std::string HelpPageHtml(std::span<const EmbeddedFile> docs) {
  struct Doc {
    std::string name;
    std::string title;
    const EmbeddedFile* file;
  };
  std::vector<Doc> order;
  for (const EmbeddedFile& file : docs) {
    std::string name = DocName(file.path);
    order.push_back({name, DocTitle(file.data, name), &file});
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const Doc& a, const Doc& b) { return DocRank(a.name) < DocRank(b.name); });
  std::string page(kPageHead);
  page += "<nav><ul>\n";
  for (const Doc& doc : order) {
    page += "<li><a href=\"#doc-" + HtmlEscape(doc.name) + "\">" + HtmlEscape(doc.title) +
            "</a></li>\n";
  }
  page += "</ul></nav>\n";
  for (const Doc& doc : order) {
    page += "<section id=\"doc-" + HtmlEscape(doc.name) + "\">\n";
    page += MarkdownToHtml(doc.file->data, doc.name);
    page += "</section>\n";
  }
  page += "</body>\n</html>\n";
  return page;
}

}  // namespace tovrik
