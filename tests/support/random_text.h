// Random texts over a small alphabet, for the tests that check a fast matcher against a plain
// one: few letters make names nest, overlap and differ by case only.
#ifndef DEADSYM_TESTS_SUPPORT_RANDOM_TEXT_H_
#define DEADSYM_TESTS_SUPPORT_RANDOM_TEXT_H_

#include <random>
#include <string>

namespace deadsym {

// One to `maxLength` characters drawn from `alphabet`.
inline std::string randomText(std::mt19937& random, const std::string& alphabet, size_t maxLength) {
  std::string text(1 + random() % maxLength, ' ');
  for (char& c : text)
    c = alphabet[random() % alphabet.size()];
  return text;
}

}  // namespace deadsym

#endif  // DEADSYM_TESTS_SUPPORT_RANDOM_TEXT_H_
