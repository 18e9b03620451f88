// Recording generations: every new recording and every discard raises the counter, and an
// answer that started under an older generation is dropped (beyond its usage event).
export interface Generations {
  next(): number;
  current(): number;
  isCurrent(generation: number): boolean;
}

export function createGenerations(): Generations {
  let value = 0;
  return {
    next: () => ++value,
    current: () => value,
    isCurrent: (generation) => generation === value,
  };
}
