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
