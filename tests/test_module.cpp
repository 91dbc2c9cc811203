// The shared module as a host sees it: loaded by file name at run time, the
// two entry points found by name, and nothing else exported.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#ifndef ALBERS_MODULE_NAME
#error "ALBERS_MODULE_NAME (the module's file name) must be defined"
#endif

namespace {

using AlbFn = void (*)(double, double, double*, double*, double, double, double, double, int);

// The names the module's ELF dynamic symbol table defines with global or
// weak binding: what any host's loader can resolve.
std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> file{std::istreambuf_iterator<char>(in), {}};
  std::set<std::string> names;
  if (file.size() < sizeof(Elf64_Ehdr)) return names;
  const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(file.data());
  const auto* sh = reinterpret_cast<const Elf64_Shdr*>(file.data() + eh->e_shoff);
  for (int i = 0; i < eh->e_shnum; ++i) {
    if (sh[i].sh_type != SHT_DYNSYM) continue;
    const char* strtab = file.data() + sh[sh[i].sh_link].sh_offset;
    const auto* sym = reinterpret_cast<const Elf64_Sym*>(file.data() + sh[i].sh_offset);
    const std::size_t count = sh[i].sh_size / sizeof(Elf64_Sym);
    for (std::size_t j = 0; j < count; ++j) {
      const int bind = ELF64_ST_BIND(sym[j].st_info);
      if (sym[j].st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)) continue;
      if (ELF64_ST_TYPE(sym[j].st_info) == STT_NOTYPE && sym[j].st_value == 0) continue;
      names.insert(strtab + sym[j].st_name);
    }
  }
  return names;
}

TEST(Module, LoadsByNameAndRunsBothEntryPoints) {
  void* module = dlopen(ALBERS_MODULE_NAME, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  const auto alb = reinterpret_cast<AlbFn>(dlsym(module, "ALB"));
  const auto albinv = reinterpret_cast<AlbFn>(dlsym(module, "ALBinv"));
  ASSERT_NE(alb, nullptr);
  ASSERT_NE(albinv, nullptr);

  // Russia conic on Krassovsky 1940; Moscow.  Reference: PROJ 9.1
  // +proj=aea +lat_0=0 +lon_0=100 +lat_1=52 +lat_2=64 +a=6378245
  // +b=6356863.0188, which uses the true pi: within 0.25 mm.
  double x = NAN, y = NAN, lat = NAN, lon = NAN;
  alb(55.7558, 37.6173, &x, &y, 0, 100, 52, 64, 1);
  EXPECT_NEAR(x, -3374132.708697, 2.5e-4);
  EXPECT_NEAR(y, 7295224.758861, 2.5e-4);
  albinv(x, y, &lat, &lon, 0, 100, 52, 64, 1);
  EXPECT_NEAR(lat, 55.7558, 2e-8);
  EXPECT_NEAR(lon, 37.6173, 1e-10);
  EXPECT_EQ(dlclose(module), 0);
}

TEST(Module, ExportsExactlyTheTwoNames) {
  const std::set<std::string> names = DefinedDynamicSymbols(ALBERS_MODULE_PATH);
  const std::set<std::string> expected{"ALB", "ALBinv", "ALBERS_1"};  // ALBERS_1: the version node
  EXPECT_EQ(names, expected);
}

}  // namespace
