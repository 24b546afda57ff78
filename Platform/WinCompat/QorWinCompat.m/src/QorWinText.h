#pragma once
// Text helpers of the registry and INI readers.
#include <string>
#include <string_view>

// Without the blanks and tabs at both ends.
inline std::string QorWinTrim(std::string_view s)
{
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

// ASCII letters in lower case (names of keys, values, sections compare without case).
inline std::string QorWinLower(std::string s)
{
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}
