"""Beyond one process: dask collections projected on a dask.distributed
LocalCluster of worker processes carry the bits of the in-process NumPy call
and of the module's ALB and ALBinv through ctypes; the projection travels
to the workers pickled, and the blocks are spread over several workers."""
import pickle
import warnings

import numpy as np
import pandas as pd
import pytest

import albers
from conftest import assert_same_bits

with warnings.catch_warnings():
    # Debian's llvmlite, which dask reaches through sparse and numba, warns
    # of a deprecated importlib call while it loads.
    warnings.simplefilter("ignore", DeprecationWarning)
    import dask.array as da
    import dask.dataframe as dd
    import distributed

WORKERS = 3
D = (0.0, 100.0, 52.0, 64.0, 1)
P = albers.Projection(*D[:4], ellipsoid=D[4])
N = 60_000


@pytest.fixture(scope="module")
def client():
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        # The scheduler's HTTP server on a free port: on its default one,
        # 8787, another cluster of the machine would make it warn.
        cluster = distributed.LocalCluster(n_workers=WORKERS, threads_per_worker=1,
                                           processes=True, dashboard_address=":0")
    with cluster, distributed.Client(cluster) as c:
        c.wait_for_workers(WORKERS)
        yield c


def sample():
    rng = np.random.default_rng(2027)
    lat = rng.uniform(35, 80, N)
    lon = rng.uniform(20, 180, N)
    lat[::997] = np.nan
    return lat, lon


def workers_of(client, compute):
    with distributed.get_task_stream(client) as stream:
        result = compute()
    return result, {task["worker"] for task in stream.data}


def test_dask_array_on_worker_processes(client, module):
    lat, lon = sample()
    x, y = P.forward(da.from_array(lat, chunks=N // 12), da.from_array(lon, chunks=N // 12))
    (x, y), workers = workers_of(client, lambda: client.compute([x, y], sync=True))
    assert len(workers) > 1, workers
    local = P.forward(lat, lon)
    assert_same_bits(x, local[0])
    assert_same_bits(y, local[1])
    ref = module.forward(lat[::50], lon[::50], D)
    assert_same_bits(x[::50], ref[0])
    assert_same_bits(y[::50], ref[1])

    back = P.inverse(da.from_array(x, chunks=N // 12), da.from_array(y, chunks=N // 12))
    back = client.compute(list(back), sync=True)
    local = P.inverse(x, y)
    assert_same_bits(back[0], local[0])
    assert_same_bits(back[1], local[1])


def test_dask_dataframe_on_worker_processes(client, module):
    lat, lon = sample()
    index = pd.RangeIndex(N, name="id") * 3
    frame = pd.DataFrame({"lat": lat, "lon": lon}, index=index)
    ddf = dd.from_pandas(frame, npartitions=10)
    x, y = P.forward(ddf["lat"], ddf["lon"])
    (x, y), workers = workers_of(client, lambda: client.compute([x, y], sync=True))
    assert len(workers) > 1, workers
    assert x.index.equals(index) and y.index.equals(index)
    local = P.forward(lat, lon)
    assert_same_bits(x.to_numpy(), local[0])
    assert_same_bits(y.to_numpy(), local[1])
    ref = module.forward(lat[::50], lon[::50], D)
    assert_same_bits(x.to_numpy()[::50], ref[0])


def test_each_block_runs_on_one_library_thread_unless_asked():
    """The function in the graph, as a worker unpickles it: the projection
    (a few hundred bytes) and one thread, or the count asked for."""
    lat = da.zeros(10, chunks=5)
    for threads, expected in [(None, 1), (4, 4)]:
        x, _ = P.forward(lat, lat, threads=threads)
        functions = [pickle.loads(pickle.dumps(f)) for f in _block_functions(x)]
        assert functions and all(f.threads == expected and f.projection == P
                                 for f in functions)
        assert all(len(pickle.dumps(f)) < 1000 for f in functions)


def _block_functions(collection):
    """The package's block functions in a dask graph."""
    found = []

    def visit(value):
        if isinstance(value, tuple):
            for v in value:
                visit(v)
        elif getattr(value, "func", None) is not None and hasattr(value, "args"):
            found.extend(a for a in value.args if type(a).__name__ == "Function")
            visit(value.func)
        elif type(value).__name__ == "SubgraphCallable":
            for v in value.dsk.values():
                visit(v)

    for task in dict(collection.__dask_graph__()).values():
        visit(task)
    return found
