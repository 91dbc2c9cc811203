// The JSON parsers a GeoJSON reader could be built on, timed on one file:
// simdjson's DOM (the one albers geojson uses), RapidJSON's Document and
// nlohmann-json's ordered_json (which keeps members in order, as the
// command must), each parsing the whole file into a document, best of
// three runs, alternating.
//
// Usage: albers_json_parsers FILE
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  const auto seconds = [](const std::function<bool()>& parse) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = parse();
    const std::chrono::duration<double> t = std::chrono::steady_clock::now() - t0;
    return ok ? t.count() : -1.0;
  };
  const simdjson::padded_string padded(text);  // as the command holds its input
  double best[3] = {1e9, 1e9, 1e9};
  for (int run = 0; run < 3; ++run) {
    best[0] = std::min(best[0], seconds([&] {
      simdjson::dom::parser p;
      simdjson::dom::element e;
      return p.parse(padded).get(e) == simdjson::SUCCESS;
    }));
    best[1] = std::min(best[1], seconds([&] {
      rapidjson::Document d;
      d.Parse(text.c_str(), text.size());
      return !d.HasParseError();
    }));
    best[2] = std::min(best[2], seconds([&] {
      return !nlohmann::ordered_json::parse(text, nullptr, false).is_discarded();
    }));
  }
  std::printf("%zu bytes, best of 3: simdjson DOM %.1f ms, RapidJSON %.1f ms, "
              "nlohmann ordered_json %.1f ms\n",
              text.size(), best[0] * 1e3, best[1] * 1e3, best[2] * 1e3);
  return 0;
}
