// Help texts of velmora_alg.QKmeans.Selvaro.
#pragma once

namespace velmora_alg::selvaro::docs {

// Becomes the module's help through m.doc(). The shot count is written out as 1024 in these texts
// while the code takes it from swap_test_shots, so a change there has to be repeated here. The
// encoding is not one to one at its ends: for t = -1, theta is 0 and sin(theta/2) vanishes, so (1,
// -1) and (-1, -1) both give |0> and lie at distance 0.
inline constexpr const char* module_doc = R"doc(Quantum k-means.

k-means clustering in which the distance between a data point and a centroid
is estimated by a swap test on the framework's simulator:

    Selvaro                     the clustering class; Selvaro(k, tol).fit(data)
    _point_centroid_distances   swap-test distances of one point to k centroids
    _SelvaroCircuit             one three-qubit swap test, run with 1024 shots

A value pair (s, t), the first two entries of a point or a centroid, is
encoded on one qubit as cos(theta/2)|0> + e^{i phi} sin(theta/2)|1> with
theta = (t + 1) * pi / 2 and phi = (s + 1) * pi / 2, so values in [-1, 1]
give angles in [0, pi]. The distance of two such states a and b is the
probability that the swap test's ancilla reads 1, (1 - |<a|b>|^2) / 2, as
1024 shots estimate it: 0 for equal states, about 0.5 for orthogonal ones.
Shots come from the simulators' generator (velmora3.core.seed makes them
reproducible); the initial centroids come from numpy's global generator.
)doc";

// define_functions attaches this text, and its signature line has to follow the parameter list
// given there. run_swap_test converts the angles in that same order, so the first one refused is
// the one reported. In the example both states are equal, the ancilla reads 1 with probability (1
// - 1) / 2 = 0, and the key "1" is absent; a caller has to allow for either key missing.
inline constexpr const char* circuit_doc = R"doc(_SelvaroCircuit(theta0, phi0, theta, phi)

Runs the swap test of two single-qubit states on a new CPUQVM with 1024
shots and returns the outcome probabilities of the ancilla.

The program QProg(3) holds H(2); U3(0, theta0, phi0, 0) (the point's state);
U3(1, theta, phi, 0) (the centroid's state); SWAP(0, 1) controlled by qubit
2; H(2); and measures qubit 2 into classical bit 2.

Parameters:
    theta0, phi0: polar and phase angle of the point's qubit (radians).
    theta, phi: polar and phase angle of the centroid's qubit (radians).

Returns:
    dict: {"0": frequency, "1": frequency} over the 1024 shots, listing only
    the outcomes that occurred. The frequency of "1" estimates
    (1 - |<a|b>|^2) / 2.

Raises:
    TypeError: an angle that is not a real number (as U3 refuses it).
    ValueError: a NaN or infinite angle (no shot can be drawn).

Example:
    >>> _SelvaroCircuit(0.0, 0.0, 0.0, 0.0)
    {'0': 1.0}
)doc";

// In the example the point has theta = 0.8 * pi / 2 = 0.4 pi and the second centroid has theta =
// pi, which is |1> up to a phase. Their squared overlap is sin^2(0.2 pi), about 0.345, so the
// ancilla reads 1 with probability about 0.327; the 0.3203125 shown is 328 of 1024 shots. Both
// entries of the point are read before k matters, so a short point raises even for k = 0.
inline constexpr const char* distances_doc = R"doc(_point_centroid_distances(point, centroids, k)

Swap-test distances between one point and each of the first k centroids.

Entries 0 and 1 of the point and of each centroid are encoded as one qubit
state (theta from entry 1, phi from entry 0; see the module help); entries
after the second are never read. For each centroid in order, the ancilla of
a 1024-shot swap test is read: its 1-count is drawn from
Binomial(1024, (1 - |<a|b>|^2) / 2), the distribution of the count that the
three-qubit program of _SelvaroCircuit gives, on the same generator.

Parameters:
    point: one data row, indexable by position (entries 0 and 1 are read).
    centroids: indexable by row and then by position; rows 0 .. k-1 are read.
    k: the number of centroids to measure (an integer; 0 or less measures none).

Returns:
    list: k distances, entry j for centroid j: the frequency of the ancilla
    reading 1 over 1024 shots (a float), or the integer 0 when no shot read 1.

Raises:
    IndexError: a point with fewer than two entries, fewer than k centroids,
        or a centroid with fewer than two entries.
    TypeError: a non-numeric entry (in the angle arithmetic), an angle that is
        not a real number, or a k that is not an integer.
    ValueError: a NaN or infinite angle.

Example:
    >>> import velmora3.core
    >>> velmora3.core.seed(0)     # the shots; unseeded, the second distance varies around 0.327
    >>> _point_centroid_distances([0.5, -0.2], [[0.5, -0.2], [0.1, 1.0]], 2)
    [0, 0.3203125]
)doc";

// The loop in fit starts with upper_error = error + 1, so its first test compares a change of
// about 1 with tol: 0.01 lets a pass run, 2 returns the random draw with labels None. Later, with
// tol 0.01, a move of 0.005 stops the fit, and so does a move of 0.300 after one of 0.305. The
// centers are averaged after the rows were labelled, so a row can end up nearer to another
// returned center than to its own.
inline constexpr const char* class_doc = R"doc(Selvaro(k=2, tol=0.01)

Quantum k-means: clusters the rows of a data matrix into k clusters; the
distance between a row and a centroid is a swap-test estimate (see
_point_centroid_distances), which reads only columns 0 and 1, both expected
within [-1, 1].

Attributes:
    K: the number of clusters (k).
    tol: the stop tolerance.

fit(data) -> (centers, labels)
    data: a two-dimensional numpy array, one point per row, at least two
        columns. The initial centroids are drawn from numpy's global
        generator around the column means (normal, with the columns' standard
        deviations); then passes assign each row to its nearest centroid and
        move each centroid to the mean of its rows (all columns), until the
        centroids move by less than tol, or by no more than tol more or less
        than in the previous pass. A pass that leaves a cluster without rows
        starts again from newly drawn centroids; a fit that restarted prints
        one line, "CALCULATE ERROR!RECALCULATE!" and the number of restarts
        in brackets, e.g. "CALCULATE ERROR!RECALCULATE! (2 restarts)".
    Returns the k x c array of centroids and the integer label (0 .. k-1) of
    every row from the last completed pass; labels is None when no pass ran
    (tol above 1).

Raises:
    ValueError: k below 1, a NaN or infinite k, a negative or NaN tol (an
        infinite tol is a tol above 1), in the constructor and again in fit
        (the attributes may have been changed); in fit, data without rows or
        holding NaN or infinity, and 1000 restarts in a row that left some
        cluster without rows (for instance data with fewer than k distinct
        points in its first two columns).
    Errors of numpy (data without a shape, a k that is not an integer) and of
    the distance estimate (data of one column) propagate.

Example:
    >>> import numpy as np, velmora3.core
    >>> from sklearn.preprocessing import MinMaxScaler
    >>> from velmora_alg.QKmeans import Selvaro
    >>> np.random.seed(0); velmora3.core.seed(0)    # the data and first centroids; the shots
    >>> raw = np.vstack([np.random.randn(20, 2) + [4, 4], np.random.randn(20, 2),
    ...                  np.random.randn(20, 2) + [-4, 4]])
    >>> data = MinMaxScaler(feature_range=(-1, 1)).fit_transform(raw)
    >>> centers, labels = Selvaro(k=3, tol=0.01).fit(data)
    >>> clusters = [data[labels == i] for i in range(3)]
    >>> [len(c) for c in clusters]        # the three blobs of 20 points, one point astray
    [20, 19, 21]
)doc";

// The defaults in the signature line repeat those that define_class gives to
// Parameter::with_default, so both places change together. The constructor checks k first, then
// tol, and sets the attributes only after both passed. It does not ask for an integer: k = 2.5 is
// finite and not below 1, so it is stored, and the refusal comes in fit, when K is used as a
// count.
inline constexpr const char* init_doc = R"doc(Selvaro(k=2, tol=0.01)

Stores k as the attribute K and tol as tol.

Parameters:
    k: the number of clusters, at least 1.
    tol: the stop tolerance, not negative.

Raises:
    ValueError: k below 1 or not finite ("K must be finite, got nan"); tol
        below 0 or NaN ("tol must not be NaN").

Example:
    >>> Selvaro(3, 0.001).K
    3
)doc";

// The example sorts the labels because the random first centroids decide which pair of rows
// becomes cluster 0. Values outside [-1, 1] are not refused but wrap around: t = 3 gives theta = 2
// pi, the same state as t = -1 up to a sign, so two distant rows can measure as equal. The printed
// line is built by report_restarts from restart_line, so its wording here has to follow that
// constant.
inline constexpr const char* fit_doc = R"doc(fit(data) -> (centers, labels)

Clusters the rows of data into K clusters by swap-test k-means.

Parameters:
    data: a two-dimensional numpy array, one point per row, at least two
        columns; columns 0 and 1 decide the distances and are expected within
        [-1, 1]; every column enters the centroids.

Returns:
    A tuple (centers, labels): the K x c array of centroids, and the numpy
    integer array of each row's cluster (0 .. K-1) from the last pass that
    moved the centroids, or None when no pass ran (tol above 1).

A pass that leaves some cluster without rows restarts from newly drawn
centroids. A fit that restarted prints one line when it ends (or gives up):
"CALCULATE ERROR!RECALCULATE!" followed by the number of restarts, as in
"CALCULATE ERROR!RECALCULATE! (1 restart)".

Raises:
    ValueError: K below 1 or not finite; a negative or NaN tol; "data must
        have at least one row, got none"; "data contains NaN or infinity";
        1000 restarts in a row left some cluster without rows (fewer than K
        distinct points, say).
    AttributeError / IndexError: data without a shape or of one dimension;
    IndexError: data of one column.

Example:
    >>> import numpy as np
    >>> data = np.array([[-0.9, -0.8], [-0.8, -0.9], [0.8, 0.9], [0.9, 0.8]])
    >>> centers, labels = Selvaro(2, 0.01).fit(data)
    >>> sorted(labels.tolist())
    [0, 0, 1, 1]
)doc";

}  // namespace velmora_alg::selvaro::docs
