#!/usr/bin/env python3
"""The cluster jobs of workflow runs, joined with what the profile asked for.

    cluster_jobs.py RECORD PROFILE_DIR RUN=SNAKEMAKE_LOG...

RECORD is SLURM's job completion file (JobCompType=jobcomp/filetxt), one line
of KEY=VALUE fields a finished job. PROFILE_DIR holds the Snakemake profile the
runs used (config.yaml). Each SNAKEMAKE_LOG is the output of one run, labelled
RUN; the jobs it submitted are read from its lines

    Job 7 has been submitted with SLURM jobid 12 (log: .snakemake/slurm_logs/rule_R/12.log).

and their wildcards from the job blocks above them. Writes a tab-separated
table, one row a submitted job, in submission order:

    run jobid rule wildcards state cpus mem_mb time_min elapsed ask_cpus ask_mem_mb ask_time_min

state, cpus, mem_mb, time_min (the time limit) and elapsed come from RECORD
(state MISSING when the job has no record); the ask_ columns from the profile:
set-threads (1 when the rule is not listed), and mem_mb and runtime from
set-resources, else default-resources ('?' when neither gives a number).

    cluster_jobs.py --own PROFILE_DIR RULE

prints the mem_mb and runtime that set-resources gives RULE itself ('-' for
each it leaves to default-resources).
"""
import datetime
import os
import re
import sys

import yaml

SUBMITTED = re.compile(r"Job (\d+) has been submitted with SLURM jobid (\d+) \(log: (.*)\)")
RULE_DIR = re.compile(r"slurm_logs/(?:rule|group)_([^/]+)/")
BLOCK = re.compile(r"(?:local)?(?:rule|checkpoint) (\S+):$")
FIELD = re.compile(r"(\w+)=(.*?)(?= \w+=|$)")


def read_record(path):
    jobs = {}
    with open(path) as f:
        for line in f:
            fields = dict(FIELD.findall(line.rstrip("\n")))
            if "JobId" in fields:
                jobs[fields["JobId"]] = fields
    return jobs


def minutes(limit):
    """SLURM time limit ([D-]HH:MM:SS, MM:SS or minutes) in minutes."""
    if limit.isdigit():
        return int(limit)
    days = 0
    if "-" in limit:
        d, limit = limit.split("-", 1)
        days = int(d)
    parts = [int(p) for p in limit.split(":")]
    while len(parts) < 3:
        parts.insert(0, 0)
    h, m, s = parts
    return days * 1440 + h * 60 + m + (1 if s else 0)


def elapsed(rec):
    try:
        start = datetime.datetime.fromisoformat(rec["StartTime"])
        end = datetime.datetime.fromisoformat(rec["EndTime"])
    except (KeyError, ValueError):
        return "?"
    s = int((end - start).total_seconds())
    return f"{s // 3600:02d}:{s % 3600 // 60:02d}:{s % 60:02d}"


def tres(rec, key):
    for item in rec.get("Tres", "").split(","):
        k, _, v = item.partition("=")
        if k == key:
            return v
    return ""


def mem_mb(value):
    """A TRES memory amount (2000M, 2G, 1T) in MiB."""
    m = re.fullmatch(r"(\d+(?:\.\d+)?)([KMGT]?)", value)
    if not m:
        return "?"
    scale = {"K": 1 / 1024, "": 1, "M": 1, "G": 1024, "T": 1024 * 1024}[m.group(2)]
    return str(round(float(m.group(1)) * scale))


def as_pairs(items, sep):
    """Profile entries as a list of (key, value): 'key<sep>value' strings or a mapping."""
    if isinstance(items, dict):
        return [(str(k), v) for k, v in items.items()]
    out = []
    for item in items or []:
        k, _, v = str(item).partition(sep)
        out.append((k.strip(), v.strip()))
    return out


def read_profile(profile_dir):
    with open(os.path.join(profile_dir, "config.yaml")) as f:
        conf = yaml.safe_load(f) or {}
    per_rule = {}
    raw = conf.get("set-resources") or []
    if isinstance(raw, dict):
        for rule, res in raw.items():
            per_rule.setdefault(str(rule), {}).update({str(k): v for k, v in res.items()})
    else:
        for item in raw:
            target, _, value = str(item).partition("=")
            rule, _, key = target.partition(":")
            per_rule.setdefault(rule.strip(), {})[key.strip()] = value.strip()
    return conf, per_rule


def profile_asks(profile_dir):
    conf, per_rule = read_profile(profile_dir)
    defaults = dict(as_pairs(conf.get("default-resources"), "="))
    threads = dict(as_pairs(conf.get("set-threads"), "="))

    def asks(rule):
        res = dict(defaults)
        res.update(per_rule.get(rule, {}))

        def number(v):
            return str(v) if str(v).isdigit() else "?"

        return (number(threads.get(rule, 1)), number(res.get("mem_mb", "?")),
                number(res.get("runtime", "?")))

    return asks


def submissions(log):
    """(snakemake jobid, slurm jobid, rule, wildcards) in submission order."""
    wildcards, current, out = {}, None, []
    with open(log, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if BLOCK.match(line):
                current = {}
                continue
            s = line.strip()
            if current is not None and s.startswith("jobid: "):
                current["jobid"] = s[len("jobid: "):]
            elif current is not None and s.startswith("wildcards: "):
                current["wildcards"] = s[len("wildcards: "):]
                if "jobid" in current:
                    wildcards[current["jobid"]] = current["wildcards"]
            elif not s:
                current = None
            m = SUBMITTED.search(line)
            if m:
                r = RULE_DIR.search(m.group(3))
                out.append((m.group(1), m.group(2), r.group(1) if r else "?",
                            wildcards.get(m.group(1), "-")))
    return out


def main(argv):
    if len(argv) == 4 and argv[1] == "--own":
        own = read_profile(argv[2])[1].get(argv[3], {})
        print(own.get("mem_mb", "-"), own.get("runtime", "-"))
        return 0
    if len(argv) < 4:
        print(__doc__.strip(), file=sys.stderr)
        return 1
    record = read_record(argv[1])
    asks = profile_asks(argv[2])
    print("run\tjobid\trule\twildcards\tstate\tcpus\tmem_mb\ttime_min\telapsed\t"
          "ask_cpus\task_mem_mb\task_time_min")
    for arg in argv[3:]:
        run, _, log = arg.partition("=")
        for _, slurm_id, rule, wc in submissions(log):
            rec = record.get(slurm_id)
            if rec is None:
                row = ["MISSING", "-", "-", "-", "-"]
            else:
                limit = rec.get("TimeLimit", "")
                row = [rec.get("JobState", "?"),
                       tres(rec, "cpu") or rec.get("ProcCnt", "?"),
                       mem_mb(tres(rec, "mem")),
                       str(minutes(limit)) if re.fullmatch(r"[\d:-]+", limit) else limit or "?",
                       elapsed(rec)]
            print("\t".join([run, slurm_id, rule, wc] + row + list(asks(rule))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
