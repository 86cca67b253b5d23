#pragma once
// Small level documents for the world's tests, written as the level editor writes them and
// read back through the engine's parser. Values are texts, so a test can make any of them
// unreadable; an element whose value is Omit is left out.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/xmlparser.h"

inline const std::string Omit = "\x01omit";

struct tfixturecell {
  std::string E = "1", M = "-1", I = "-1", C = "0", F = "0", X = "0", O = "0";
};

struct tlevelfixture {
  using tfields = std::vector<std::pair<std::string, std::string>>;
  tfields Header = {{"Id", "T01"}, {"Ag", "T01"}, {"Cr", "Tess"},
                    {"Mu", ""},    {"SX", "1"},   {"SY", "48"}};
  tfields Pr = {{"R", "200"}, {"G", "180"},  {"B", "160"}, {"X", "0.5"},
                {"Y", "-1"},  {"Z", "0.25"}, {"I", "80"}};
  tfields Se = {{"R", "40"}, {"G", "50"}, {"B", "60"}, {"I", "30"}};
  bool WithLi = true, WithPr = true, WithSe = true, WithHd = true, WithDa = true;
  int CellElements = 2500;
  std::array<std::array<tfixturecell, 50>, 50> Cells;  // [x][z]

  tfixturecell& At(int x, int z) { return Cells[size_t(x)][size_t(z)]; }
  std::string& HeaderValue(const std::string& name) { return Find(Header, name); }
  std::string& PrValue(const std::string& name) { return Find(Pr, name); }
  std::string& SeValue(const std::string& name) { return Find(Se, name); }

  // The header part (line 1 of a file) and the rest of the document.
  std::string HeadText() const {
    std::string s = "<Lv>";
    if (!WithHd) return s;
    s += "<Hd><Na>Fixture</Na>";
    for (const auto& [n, v] : Header)
      if (n == "Id") s += Element(n, v);
    return s;
  }
  std::string BodyText() const {
    std::string s;
    if (WithHd) {
      for (const auto& [n, v] : Header)
        if (n != "Id") s += Element(n, v);
      if (WithLi) {
        s += "<Li>";
        if (WithPr) s += "<Pr>" + Fields(Pr) + "</Pr>";
        if (WithSe) s += "<Se>" + Fields(Se) + "</Se>";
        s += "</Li>";
      }
      s += "</Hd>";
    }
    if (WithDa) {
      s += "<Da>";
      for (int k = 0; k < CellElements; k++) {
        const tfixturecell& c = Cells[size_t(k % 50)][size_t(49 - k / 50)];
        s += "<c>" + Element("E", c.E) + Element("M", c.M) + Element("I", c.I) + Element("C", c.C) +
             Element("F", c.F) + Element("X", c.X) + Element("O", c.O) + "</c>";
      }
      s += "</Da>";
    }
    return s + "</Lv>";
  }
  // The parsed document; the caller frees it.
  tnode* Tree() const {
    ParseBuffer = HeadText() + BodyText();
    return Parse();
  }
  // The level file: the plain header line, then the scrambled rest.
  std::string FileBytes() const {
    std::string body = BodyText();
    Scramble(body);
    return HeadText() + "\r\n" + body + "\r\n";
  }

 private:
  static std::string Element(const std::string& n, const std::string& v) {
    return v == Omit ? std::string() : "<" + n + ">" + v + "</" + n + ">";
  }
  static std::string Fields(const tfields& f) {
    std::string s;
    for (const auto& [n, v] : f) s += Element(n, v);
    return s;
  }
  static std::string& Find(tfields& f, const std::string& name) {
    for (auto& [n, v] : f)
      if (n == name) return v;
    f.emplace_back(name, "");
    return f.back().second;
  }
};
