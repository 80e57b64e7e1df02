#include "testing/described_directory.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace kestra {

std::string DescribedFileName(int i) {
  char name[32];
  snprintf(name, sizeof name, "file%05d.txt", i);
  return name;
}

std::string DescriptionFileText(DescriptionForm form) {
  if (form == DescriptionForm::kNone) return std::string();
  // "Описание файла" (description of the file) in code page 1251.
  const std::string cyrillic = "\xCE\xEF\xE8\xF1\xE0\xED\xE8\xE5 \xF4\xE0\xE9\xEB\xE0";
  std::string text;
  for (int i = 0; i < kDescribedFiles; ++i) {
    text += DescribedFileName(i) + " ";
    text += form == DescriptionForm::kCp1251 ? cyrillic : std::string("Description of file");
    text += " number " + std::to_string(i) + "\r\n";
  }
  if (form != DescriptionForm::kUtf16) return text;
  std::string utf16 = "\xFF\xFE";
  for (char c : text) utf16 += std::string{c, '\0'};
  return utf16;
}

DescribedDirectory::DescribedDirectory(DescriptionForm form) {
  for (int i = 0; i < kDescribedFiles; ++i) {
    std::ofstream file(dir_.Path(DescribedFileName(i)));
    if (!file) throw std::runtime_error("cannot make " + dir_.Path(DescribedFileName(i)));
  }
  if (form != DescriptionForm::kNone)
    std::ofstream(dir_.Path("DESCRIPT.ION"), std::ios::binary) << DescriptionFileText(form);
}

}  // namespace kestra
