// What each commit changed, as the shell's commit tells it: for the frozen `plans` a commit
// made, the frozen `plans` it started from and the ids whose entries may differ. Data derived
// from a `plans` (rows, notes, the task order) is brought forward from what was kept for the
// earlier one, reading only those entries again. The earlier `plans` is held weakly, so a
// long run of commits keeps no chain of old workspaces alive.

export interface Change<T> {
  from: T;
  ids: ReadonlySet<string>;
}

export class Lineage<T extends object> {
  private readonly links = new WeakMap<T, { from: WeakRef<T>; ids: ReadonlySet<string> }>();

  note(from: T, next: T, ids: ReadonlySet<string>): void {
    if (from !== next) this.links.set(next, { from: new WeakRef(from), ids });
  }

  of(next: T): Change<T> | undefined {
    const link = this.links.get(next);
    const from = link?.from.deref();
    return from && link ? { from, ids: link.ids } : undefined;
  }
}

const commits = new Lineage<object>();

// Called by the commit with the `plans` before and after and the ids its patches reached.
export function noteCommittedPlans(from: object, next: object, ids: ReadonlySet<string>): void {
  if (Object.isFrozen(from) && Object.isFrozen(next)) commits.note(from, next, ids);
}

export const commitOf = (plans: object) => commits.of(plans);

// A value derived from a frozen `plans`, kept per `plans` and brought forward by `forward`
// from the value kept for the `plans` a commit started from; `compute` reads every entry.
export function perPlans<T>(
  compute: (plans: Record<string, unknown>) => T,
  forward: (previous: T, from: Record<string, unknown>, next: Record<string, unknown>, ids: ReadonlySet<string>) => T | undefined,
): (plans: Record<string, unknown>) => T {
  const kept = new WeakMap<object, { value: T }>();
  return (plans) => {
    if (!Object.isFrozen(plans)) return compute(plans);
    const found = kept.get(plans);
    if (found) return found.value;
    const change = commitOf(plans);
    const previous = change && kept.get(change.from);
    const value = previous
      ? (forward(previous.value, change.from as Record<string, unknown>, plans, change.ids) ?? compute(plans))
      : compute(plans);
    kept.set(plans, { value });
    return value;
  };
}
