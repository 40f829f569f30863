#!/usr/bin/env python3
"""Compares joint fits of the same conditions by the information criteria of
their G²: the rows of `inhibition-sim fit --condition COLUMN` with different
--vary (or none), each model's rows in a file of its own.

Every model's G² is summed over the same bins (each condition's own), so
g2_aic and g2_bic compare directly: for each group (the columns before A,
such as id) it prints each model's criteria less the least of them, and the
model each prefers; then the same over all groups, summed. Groups whose fit
ended without an estimate in any model (an empty g2) are left out.

usage: bench/compare_models.py NAME=ROWS.csv [NAME=ROWS.csv ...]
  e.g. bench/compare_models.py none=none.csv c0=c0.csv c1=c1.csv c1,c0=both.csv
"""
import csv
import sys

CRITERIA = ("g2_aic", "g2_bic")


def read_models(arguments):
    """{model: {group: row}} and the group columns, in the order given."""
    models = {}
    group_columns = None
    for argument in arguments:
        name, separator, path = argument.rpartition("=")
        if not separator or not name:
            sys.exit(f"compare_models: {argument!r} is not NAME=ROWS.csv")
        with open(path, newline="") as rows:
            reader = csv.DictReader(rows)
            columns = reader.fieldnames[: reader.fieldnames.index("A")]
            if group_columns is None:
                group_columns = columns
            elif columns != group_columns:
                sys.exit(f"compare_models: {path} groups by {columns}, not {group_columns}")
            models[name] = {tuple(row[c] for c in columns): row for row in reader}
    return models, group_columns


def differences(values):
    """Each value less the least, and the name of the least."""
    least = min(values, key=values.get)
    return {name: value - values[least] for name, value in values.items()}, least


def main(arguments):
    if len(arguments) < 2:
        sys.exit(__doc__)
    models, group_columns = read_models(arguments)
    names = list(models)
    groups = [g for g in next(iter(models.values())) if all(g in m for m in models.values())]
    totals = {criterion: dict.fromkeys(names, 0.0) for criterion in CRITERIA}
    out = csv.writer(sys.stdout, lineterminator="\n")
    out.writerow(group_columns + ["criterion"] + names + ["preferred"])
    for group in groups:
        rows = {name: models[name][group] for name in names}
        if any(row["g2"] == "" for row in rows.values()):
            continue
        for criterion in CRITERIA:
            values = {name: float(row[criterion]) for name, row in rows.items()}
            for name in names:
                totals[criterion][name] += values[name]
            delta, preferred = differences(values)
            out.writerow(list(group) + [criterion] + [f"{delta[n]:.1f}" for n in names] +
                         [preferred])
    for criterion in CRITERIA:
        delta, preferred = differences(totals[criterion])
        out.writerow(["total"] + [""] * (len(group_columns) - 1) + [criterion] +
                     [f"{delta[n]:.1f}" for n in names] + [preferred])


if __name__ == "__main__":
    main(sys.argv[1:])
