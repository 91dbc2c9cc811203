# Type stubs of the albers package: what editors complete and mypy checks.
import os
from typing import Any, Dict, NamedTuple, Optional, Tuple, TypeVar, Union, overload

import numpy as np
import numpy.typing as npt

__version__: str
__all__: list[str]

ELLIPSOIDS: Dict[str, int]

_Float = Union[float, int, np.floating[Any], np.integer[Any]]
_Array = npt.NDArray[np.float64]
_Ellipsoid = Union[str, int, Tuple[float, float]]
_Where = Union[bool, npt.ArrayLike]
_Out2 = Optional[Tuple[_Array, _Array]]
_Out3 = Optional[Tuple[_Array, _Array, _Array]]
# pandas, xarray and dask containers come back as the same container.
_Container = TypeVar("_Container")

class Projection:
    def __init__(self, lat0: _Float, lon0: _Float, lat1: _Float, lat2: Optional[_Float] = ...,
                 ellipsoid: _Ellipsoid = ..., *, x0: _Float = ..., y0: _Float = ...,
                 to_meter: _Float = ...) -> None: ...
    @classmethod
    def from_proj(cls, text: str) -> "Projection": ...
    @classmethod
    def from_crs(cls, crs: Union[str, "os.PathLike[str]", Any]) -> "Projection": ...
    def to_proj(self) -> str: ...
    def to_wkt(self, flavor: str = ...) -> str: ...
    def to_projjson(self) -> str: ...
    @property
    def lat0(self) -> float: ...
    @property
    def lon0(self) -> float: ...
    @property
    def lat1(self) -> float: ...
    @property
    def lat2(self) -> float: ...
    @property
    def ellipsoid(self) -> Union[int, str, Tuple[float, float]]: ...
    @property
    def axes(self) -> Tuple[Tuple[float, float], Tuple[float, float]]: ...
    @property
    def x0(self) -> float: ...
    @property
    def y0(self) -> float: ...
    @property
    def to_meter(self) -> float: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

    @overload
    def forward(self, lat: float, lon: float, *, out: None = ..., where: bool = ...,
                threads: Optional[int] = ...) -> Tuple[float, float]: ...
    @overload
    def forward(self, lat: _Container, lon: Any, *, out: _Out2 = ..., where: _Where = ...,
                threads: Optional[int] = ...) -> Tuple[_Container, _Container]: ...
    @overload
    def inverse(self, x: float, y: float, *, out: None = ..., where: bool = ...,
                threads: Optional[int] = ...) -> Tuple[float, float]: ...
    @overload
    def inverse(self, x: _Container, y: Any, *, out: _Out2 = ..., where: _Where = ...,
                threads: Optional[int] = ...) -> Tuple[_Container, _Container]: ...
    @overload
    def inverse_exact(self, x: float, y: float, *, out: None = ...,
                      where: bool = ...) -> Tuple[float, float]: ...
    @overload
    def inverse_exact(self, x: _Container, y: Any, *, out: _Out2 = ...,
                      where: _Where = ...) -> Tuple[_Container, _Container]: ...
    @overload
    def factors(self, lat: float, lon: float, *, out: None = ...,
                where: bool = ...) -> Tuple[float, float, float]: ...
    @overload
    def factors(self, lat: _Container, lon: Any, *, out: _Out3 = ...,
                where: _Where = ...) -> Tuple[_Container, _Container, _Container]: ...

class Suggestion(NamedTuple):
    projection: Projection
    max_scale_error: float

def suggest(south: _Float, north: _Float, west: _Float, east: _Float,
            ellipsoid: _Ellipsoid = ...) -> Suggestion: ...

@overload
def alb(lat: float, lon: float, x: None, y: None, lat0: _Float, lon0: _Float, lat1: _Float,
        lat2: _Float, ellipsoid: _Ellipsoid, *, threads: Optional[int] = ...) -> Tuple[float, float]: ...
@overload
def alb(lat: npt.ArrayLike, lon: npt.ArrayLike, x: Optional[_Array], y: Optional[_Array],
        lat0: _Float, lon0: _Float, lat1: _Float, lat2: _Float, ellipsoid: _Ellipsoid, *,
        threads: Optional[int] = ...) -> Tuple[_Array, _Array]: ...
@overload
def albinv(x: float, y: float, lat: None, lon: None, lat0: _Float, lon0: _Float, lat1: _Float,
           lat2: _Float, ellipsoid: _Ellipsoid, *,
           threads: Optional[int] = ...) -> Tuple[float, float]: ...
@overload
def albinv(x: npt.ArrayLike, y: npt.ArrayLike, lat: Optional[_Array], lon: Optional[_Array],
           lat0: _Float, lon0: _Float, lat1: _Float, lat2: _Float, ellipsoid: _Ellipsoid, *,
           threads: Optional[int] = ...) -> Tuple[_Array, _Array]: ...
