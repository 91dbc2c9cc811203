// albers._albers: albers::Projection for Python.
//
// This layer is deliberately thin.  The package's Python half (albers/
// __init__.py) converts the caller's numbers, broadcasts the arrays and
// allocates the results; what arrives here is either two binary64 scalars or
// four C-contiguous binary64 buffers of one element count, and definitions
// as plain numbers.  The batch forms
// then run with the interpreter lock released, on the batch forms of
// albers::Projection, so their bits are those of ALB and ALBinv.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "projection/albers.h"
#include "projection/definition.h"
#include "gis/advisor.h"
#include "gis/crs.h"
#include "gis/proj_string.h"

namespace py = pybind11;

namespace {

// A binary64 buffer of native byte order, in C order without gaps: exactly
// what a std::span over its memory describes.
bool IsFlatBinary64(const py::array& a) {
  return py::isinstance<py::array_t<double>>(a) &&
         (a.flags() & py::array::c_style) == py::array::c_style;
}

std::span<const double> InputSpan(const py::array& a, const char* name) {
  if (!IsFlatBinary64(a)) {
    throw py::type_error(std::string(name) + ": expected a C-contiguous float64 array");
  }
  return {a.data() ? static_cast<const double*>(a.data()) : nullptr,
          static_cast<std::size_t>(a.size())};
}

std::span<double> OutputSpan(py::array& a, const char* name) {
  if (!IsFlatBinary64(a) || !a.writeable()) {
    throw py::type_error(std::string(name) + ": expected a writable C-contiguous float64 array");
  }
  return {a.size() ? static_cast<double*>(a.mutable_data()) : nullptr,
          static_cast<std::size_t>(a.size())};
}

// One batch call: checks the four buffers while holding the interpreter lock,
// then releases it for the computation.  The caller's arrays stay referenced
// by this call's arguments, so their memory outlives the computation.
template <auto Batch>
void RunBatch(const albers::Projection& p, const py::array& u, const py::array& v, py::array& out1,
              py::array& out2, unsigned threads) {
  const std::span<const double> su = InputSpan(u, "first input");
  const std::span<const double> sv = InputSpan(v, "second input");
  const std::span<double> s1 = OutputSpan(out1, "first output");
  const std::span<double> s2 = OutputSpan(out2, "second output");
  if (su.size() != sv.size() || su.size() != s1.size() || su.size() != s2.size()) {
    throw py::value_error("inputs and outputs differ in length");
  }
  if (threads == 0) throw py::value_error("threads must be at least 1");
  py::gil_scoped_release unlocked;
  (p.*Batch)(su, sv, s1, s2, threads);
}

// The exact inverse over four flat buffers, checked as RunBatch checks them;
// one thread (the interpreter lock released).
void InverseExactBatch(const albers::Projection& p, const py::array& x, const py::array& y,
                       py::array& lat, py::array& lon) {
  const std::span<const double> sx = InputSpan(x, "first input");
  const std::span<const double> sy = InputSpan(y, "second input");
  const std::span<double> s1 = OutputSpan(lat, "first output");
  const std::span<double> s2 = OutputSpan(lon, "second output");
  if (sx.size() != sy.size() || sx.size() != s1.size() || sx.size() != s2.size()) {
    throw py::value_error("inputs and outputs differ in length");
  }
  py::gil_scoped_release unlocked;
  p.inverse_exact(sx, sy, s1, s2);
}

// h, k and the convergence at every point of two flat buffers, into three.
void FactorsBatch(const albers::Projection& p, const py::array& lat, const py::array& lon,
                  py::array& h, py::array& k, py::array& gamma) {
  const std::span<const double> su = InputSpan(lat, "first input");
  const std::span<const double> sv = InputSpan(lon, "second input");
  const std::span<double> sh = OutputSpan(h, "first output");
  const std::span<double> sk = OutputSpan(k, "second output");
  const std::span<double> sg = OutputSpan(gamma, "third output");
  const std::size_t n = su.size();
  if (sv.size() != n || sh.size() != n || sk.size() != n || sg.size() != n) {
    throw py::value_error("inputs and outputs differ in length");
  }
  py::gil_scoped_release unlocked;
  for (std::size_t i = 0; i < n; ++i) {
    const albers::Factors f = p.factors(su[i], sv[i]);
    sh[i] = f.h;
    sk[i] = f.k;
    sg[i] = f.gamma;
  }
}

py::object AxesOrNone(const std::optional<albers::Axes>& axes) {
  if (!axes) return py::none();
  return py::make_tuple(axes->a, axes->b);
}

// A definition as the tuple the constructor takes.
py::tuple DefinitionTuple(const albers::Definition& d) {
  return py::make_tuple(d.lat0, d.lon0, d.lat1, d.lat2,
                        py::make_tuple(d.forward_axes.a, d.forward_axes.b),
                        py::make_tuple(d.inverse_axes.a, d.inverse_axes.b), d.x0, d.y0,
                        d.to_meter);
}

py::list NoteList(const std::vector<std::string>& notes) {
  py::list list;
  for (const std::string& note : notes) list.append(note);
  return list;
}

}  // namespace

PYBIND11_MODULE(_albers, m) {
  m.doc() = "The compiled core of the albers package; use the albers package itself.";
  m.attr("__version__") = ALBERS_VERSION;

  m.def(
      "table_axes",
      [](std::int32_t selector) {
        const albers::Axes f = albers::select_ellipsoid(selector, albers::Direction::Forward);
        const albers::Axes i = albers::select_ellipsoid(selector, albers::Direction::Inverse);
        return py::make_tuple(py::make_tuple(f.a, f.b), py::make_tuple(i.a, i.b));
      },
      py::arg("selector"));

  // PROJ's ellipsoid and datum names, as +ellps= and +datum= take them.
  m.def(
      "find_ellipsoid",
      [](const std::string& name) { return AxesOrNone(albers::find_ellipsoid(name)); },
      py::arg("name"));
  m.def(
      "find_datum_ellipsoid",
      [](const std::string& name) { return AxesOrNone(albers::find_datum_ellipsoid(name)); },
      py::arg("name"));

  // The advisor: the definition with the least largest scale error over a
  // region, on a selector's table row or on axes; its standard parallels,
  // origin and that error.
  m.def(
      "suggest",
      [](double south, double north, double west, double east, py::object ellipsoid) {
        const albers::Region region{south, north, west, east};
        const albers::Suggestion s =
            py::isinstance<py::int_>(ellipsoid)
                ? albers::suggest_definition(region, ellipsoid.cast<std::int32_t>())
                : albers::suggest_definition(region, [&] {
                    const auto axes = ellipsoid.cast<std::pair<double, double>>();
                    return albers::Axes{axes.first, axes.second};
                  }());
        return py::make_tuple(s.lat0, s.lon0, s.lat1, s.lat2, s.max_scale_error);
      },
      py::arg("south"), py::arg("north"), py::arg("west"), py::arg("east"),
      py::arg("ellipsoid"));

  // A PROJ string's definition as the tuple the constructor takes, and the
  // notes on keys that were accepted but change nothing.
  m.def(
      "parse_proj",
      [](const std::string& text) {
        const albers::ParsedDefinition parsed = albers::parse_proj_string(text);
        return py::make_tuple(DefinitionTuple(parsed.definition), NoteList(parsed.notes));
      },
      py::arg("text"));

  // A coordinate reference system (code, WKT, PROJJSON, PROJ string or
  // file): the definition's tuple, the notes and the system's name.
  m.def(
      "read_crs",
      [](const std::string& spec) {
        const albers::CrsDefinition c = albers::read_crs(spec);
        return py::make_tuple(DefinitionTuple(c.definition), NoteList(c.notes), c.name);
      },
      py::arg("spec"));
  m.def(
      "write_crs",
      [](double lat0, double lon0, double lat1, double lat2, std::pair<double, double> axes,
         double x0, double y0, double to_meter, const std::string& format) {
        albers::Definition d =
            albers::Definition::on_ellipsoid(lat0, lon0, lat1, lat2, {axes.first, axes.second});
        d.x0 = x0;
        d.y0 = y0;
        d.to_meter = to_meter;
        const auto f = albers::parse_crs_format(format);
        if (!f) throw py::value_error("unknown format " + format);
        return albers::write_crs(d, *f);
      },
      py::arg("lat0"), py::arg("lon0"), py::arg("lat1"), py::arg("lat2"), py::arg("axes"),
      py::arg("x0"), py::arg("y0"), py::arg("to_meter"), py::arg("format"));
  m.attr("crs_forms") = albers::crs_forms_read();

  py::class_<albers::Projection>(m, "Projection")
      .def(py::init([](double lat0, double lon0, double lat1, double lat2,
                       std::pair<double, double> forward_axes,
                       std::pair<double, double> inverse_axes, double x0, double y0,
                       double to_meter) {
             albers::Definition d;
             d.lat0 = lat0;
             d.lon0 = lon0;
             d.lat1 = lat1;
             d.lat2 = lat2;
             d.forward_axes = {forward_axes.first, forward_axes.second};
             d.inverse_axes = {inverse_axes.first, inverse_axes.second};
             d.x0 = x0;
             d.y0 = y0;
             d.to_meter = to_meter;
             return albers::Projection(d);  // std::invalid_argument -> ValueError
           }),
           py::arg("lat0"), py::arg("lon0"), py::arg("lat1"), py::arg("lat2"),
           py::arg("forward_axes"), py::arg("inverse_axes"), py::arg("x0"), py::arg("y0"),
           py::arg("to_meter"))
      .def(
          "forward_point",
          [](const albers::Projection& p, double lat, double lon) {
            const albers::PlanePoint xy = p.forward(lat, lon);
            return py::make_tuple(xy.x, xy.y);
          },
          py::arg("lat"), py::arg("lon"))
      .def(
          "inverse_point",
          [](const albers::Projection& p, double x, double y) {
            const albers::GeoPoint ll = p.inverse(x, y);
            return py::make_tuple(ll.lat, ll.lon);
          },
          py::arg("x"), py::arg("y"))
      .def("forward_batch", &RunBatch<&albers::Projection::forward_parallel>, py::arg("lat"),
           py::arg("lon"), py::arg("x"), py::arg("y"), py::arg("threads"))
      .def("inverse_batch", &RunBatch<&albers::Projection::inverse_parallel>, py::arg("x"),
           py::arg("y"), py::arg("lat"), py::arg("lon"), py::arg("threads"))
      .def("inverse_exact_batch", &InverseExactBatch, py::arg("x"), py::arg("y"),
           py::arg("lat"), py::arg("lon"))
      .def("factors_batch", &FactorsBatch, py::arg("lat"), py::arg("lon"), py::arg("h"),
           py::arg("k"), py::arg("gamma"));
}
