"""lexaro-batch: lexaro-convert over a Dask cluster, with a ledger to resume from."""
